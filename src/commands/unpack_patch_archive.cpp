#include "commands/unpack_patch_archive.h"

#include <cctype>

#include "install/zip_extractor.h"
#include "platform/qx_error.h"
#include "update/check_steps.h"
#include "update/patch_archive.h"
#include "update/version_banner.h"

namespace qx {
namespace {

constexpr const char* kNotApplied = "The update was not applied.";
constexpr const char* kAllOut = "Be sure ALL machines are out of Vintaro.";
constexpr const char* kComplete = "The Patch is complete";
constexpr const char* kCompletePanel = "The Update is complete";
constexpr const char* kIncompletePanel = "The Update is NOT complete, there were errors.";
constexpr const char* kIncomplete =
    "The Update is NOT complete, there were errors.\r"
    "Please make sure ALL other machines are out\ror shut then down.";

std::string ItemFailureText(const std::string& item) {
  return "There was an error unpacking " + item +
         "\rPlease make sure ALL machine are out of Vintaro.\r"
         "If they are all out then you will need to shut all machinedown except this one. Then try "
         "again";
}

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
  const std::string root = path.substr(0, 3);
  if (root.size() == 3 && std::isalpha(static_cast<unsigned char>(root[0])) != 0 &&
      root[1] == ':' && (root[2] == '\\' || root[2] == '/')) {
    return PosPath(root);
  }
  if (!path.empty() && path.front() == '/') return PosPath("/");
  throw QxError("The POS path " + path + " does not start at the root of a drive.");
}

PatchEnd UnpackPatchArchive(const SharedState& shared, const std::string& install_archive,
                            WindowPort& window, const std::string& question) {
  if (window.MessageDlgPos(question, MsgType::Custom, kYes | kNo) != ModalResult::Yes) {
    // The panel still said what came before the question ("Downloading
    // patch."), which is no longer going on.
    window.SetMessagePanel(kNotApplied);
    return PatchEnd::kDeclined;
  }
  window.ShowMessagePos(kAllOut);

  // Cleared by the first item that fails; the extraction goes on with the next.
  bool unpack_ok = true;
  {
    ZipExtractor myzip;
    myzip.OnArchiveItemProgress = [&window](const std::string& item) {
      window.SetMessagePanel("Unpacking " + item);
    };
    myzip.OnProcessItemFailure = [&unpack_ok, &window](const std::string& item, const std::string&) {
      unpack_ok = false;
      window.ShowMessagePos(ItemFailureText(item));
    };
    myzip.OnKeepAlive = [&window] { window.KeepAlive(); };
    myzip.SetBaseDirectory(ExtractionRoot(shared.pos_exe_path));
    myzip.SetFileName(ArchivePath(shared.app_dir, install_archive));
    myzip.ExtractFiles("*.*");
  }

  window.SetProgress(0);
  if (!unpack_ok) {
    window.SetMessagePanel(kIncompletePanel);
    window.ShowMessage(kIncomplete);
    return PatchEnd::kIncomplete;
  }
  window.ShowMessagePos(kComplete);
  window.SetMessagePanel(kCompletePanel);
  FadeIntoTray(window);
  return PatchEnd::kComplete;
}

void ShowInstalledVersion(const SharedState& shared, UpdateState& update, WindowPort& window) {
  const LocalVersion installed = ReadLocalVersion(shared.pos_exe_path);
  if (!installed.number) return;
  update.local_version_text = installed.text;
  update.local_version_no = *installed.number;
  const VersionBanner banner =
      MakeVersionBanner(shared.sys_type, update.local_version_text, update.install_archive);
  window.SetBanner(banner.caption, banner.colour);
}

}  // namespace qx
