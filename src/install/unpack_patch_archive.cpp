/*
 * Confirms with the operator, then unpacks the archive at ArchivePath over the root of the POS
 * drive through a ZipExtractor whose callbacks report progress, flag failures in unpack_ok and
 * keep the window alive. Afterwards it reports the outcome and, on success, fades the window into
 * the tray.
 */
#include "install/unpack_patch_archive.h"

#include <cctype>

#include "platform/qx_error.h"
#include "install/patch_steps.h"
#include "install/zip_extractor.h"

namespace qx {
namespace {

constexpr const char* kAllOut = "Be sure ALL machines are out of Vintaro.";
constexpr const char* kComplete = "The Patch is complete";
constexpr const char* kCompletePanel = "The Update is complete";
constexpr const char* kIncompletePanel = "The Update is NOT complete, there were errors.";
constexpr const char* kIncomplete =
    "The Update is NOT complete, there were errors.\r"
    "Please make sure ALL other machines are out\ror shut then down.";

// The window fades out in 51 steps of 5, from 250 down to 0, 5 ms apart.
constexpr int kFadeSteps = 51;
constexpr int kFadeStep = 5;
constexpr int kFadePauseMs = 5;
constexpr int kOpaque = 255;

void FadeIntoTray(WindowPort& window) {
  for (int i = 1; i <= kFadeSteps; ++i) {
    window.SetOpacity(kOpaque - kFadeStep * i);
    window.Pause(kFadePauseMs);
  }
  window.HideToTray();
  window.SetOpacity(kOpaque);  // opaque again when it is shown next
}

}  // namespace

PosPath ExtractionRoot(const PosPath& pos_exe_path) {
  const std::string& path = pos_exe_path.text();
  // Only a drive root such as "C:\" or "C:/", or a leading "/", is accepted: "C:\Pos\pos.exe"
  // gives "C:\", "/opt/pos/pos" gives "/", and a relative or UNC path throws.
  const std::string root = path.substr(0, 3);
  if (root.size() == 3 && std::isalpha(static_cast<unsigned char>(root[0])) != 0 &&
      root[1] == ':' && (root[2] == '\\' || root[2] == '/')) {
    return PosPath(root);
  }
  if (!path.empty() && path.front() == '/') return PosPath("/");
  throw QxError("The POS path " + path + " does not start at the root of a drive.");
}

void myzipArchiveItemProgress(WindowPort& window, const std::string& item) {
  window.SetMessagePanel("Unpacking " + item);
}

void myzipProcessItemFailure(UpdateState& update, WindowPort& window, const std::string& item) {
  // Set true only before extraction starts, so one failed item marks the whole unpack incomplete.
  update.unpack_ok = false;
  window.ShowMessagePos("There was an error unpacking " + item +
                        "\rPlease make sure ALL machine are out of Vintaro.\r"
                        "If they are all out then you will need to shut all machinedown except "
                        "this one. Then try again");
}

void UnpackPatchArchive(AppState& state, WindowPort& window, const std::string& question) {
  // 1, 2.
  if (window.MessageDlgPos(question, MsgType::Custom, kYes | kNo) != ModalResult::Yes) return;
  window.ShowMessagePos(kAllOut);

  // 3, 4.
  UpdateState& u = state.update;
  // Reset before extraction so a failure from an earlier run does not count; only the failure
  // callback clears it.
  u.unpack_ok = true;
  {
    // The extractor and its callbacks, which capture u and window by reference, are destroyed at
    // the end of this block, before the results are shown.
    ZipExtractor myzip;
    myzip.OnArchiveItemProgress = [&window](const std::string& item) {
      myzipArchiveItemProgress(window, item);
    };
    myzip.OnProcessItemFailure = [&u, &window](const std::string& item, const std::string&) {
      myzipProcessItemFailure(u, window, item);
    };
    myzip.OnKeepAlive = [&window] { window.KeepAlive(); };
    myzip.SetBaseDirectory(ExtractionRoot(state.shared.pos_exe_path));
    myzip.SetFileName(ArchivePath(state));
    myzip.ExtractFiles("*.*");
  }

  // 5 to 7.
  window.SetProgress(0);
  if (u.unpack_ok) {
    window.ShowMessagePos(kComplete);
    window.SetMessagePanel(kCompletePanel);
    FadeIntoTray(window);
  } else {
    window.SetMessagePanel(kIncompletePanel);
    window.ShowMessage(kIncomplete);
  }
}

}  // namespace qx
