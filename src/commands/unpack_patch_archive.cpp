#include "commands/unpack_patch_archive.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

#include "commands/unfinished_patch.h"
#include "install/zip_extractor.h"
#include "platform/host_path.h"
#include "platform/path_text.h"
#include "platform/qx_error.h"
#include "update/patch_archive.h"

namespace qx {
namespace {

constexpr const char* kAllOut = "Be sure ALL machines are out of Vintaro.";
constexpr const char* kComplete = "The Patch is complete";
constexpr const char* kCompletePanel = "The Update is complete";
constexpr const char* kIncompletePanel = "The Update is NOT complete, there were errors.";
constexpr const char* kNotStartedPanel = "The Update was not started.";
constexpr const char* kIncomplete =
    "The Update is NOT complete, there were errors.\r"
    "Please make sure ALL other machines are out\ror shut then down.";

std::string ItemFailureText(const std::string& item) {
  return "There was an error unpacking " + item +
         "\rPlease make sure ALL machine are out of Vintaro.\r"
         "If they are all out then you will need to shut all machinedown except this one. Then try "
         "again";
}

// Past this many boxes, one per failed item, the rest are counted and told
// in one box: an archive of many items on a drive that refuses them all
// would otherwise hold the operator at a box per item.
constexpr int kMostItemBoxes = 3;

std::string MoreFailuresText(int more) {
  return "There were errors unpacking " + std::to_string(more) + " more item" +
         (more == 1 ? "" : "s") +
         ".\rPlease make sure ALL machine are out of Vintaro.\r"
         "If they are all out then you will need to shut all machinedown except this one. Then try "
         "again";
}

constexpr std::uint64_t kMegabyte = 1024 * 1024;

std::string Megabytes(std::uint64_t bytes) {
  return std::to_string(bytes / kMegabyte + (bytes % kMegabyte != 0 ? 1 : 0)) + " MB";
}

std::string NoSpaceText(const PosPath& root, std::uint64_t need, std::uint64_t free) {
  return "There is not enough free space on " + root.text() + " for this update.\rIt needs " +
         Megabytes(need) + " and only " + Megabytes(free) +
         " are free.\rNothing was changed. Please free some space, then try again.";
}

std::string DriveFullText(const PosPath& root, const std::string& item) {
  return "The drive " + root.text() + " is full: the update stopped at " + item +
         ".\rThe Update is NOT complete. Please free some space on the drive, then apply the "
         "update again.";
}

// What the drive under `root` has free for this user; none when it cannot
// be told (the extraction then goes on and stops at the first full write).
std::optional<std::uint64_t> FreeBytes(const PosPath& root) {
  std::error_code ec;
  const auto space = std::filesystem::space(PathFromUtf8(platform::ToHostPath(root)), ec);
  if (ec) return std::nullopt;
  return static_cast<std::uint64_t>(space.available);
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
    return PatchEnd::kDeclined;
  }
  window.ShowMessagePos(kAllOut);

  // An extraction that did not finish before leaves its marker: its
  // temporary files are swept from the folders this one writes into.
  const bool resuming = UnfinishedPatch(shared.app_dir).has_value();

  // Cleared by the first item that fails; the extraction goes on with the next.
  bool unpack_ok = true;
  int boxes = 0;
  int more_failures = 0;
  const PosPath root = ExtractionRoot(shared.pos_exe_path);
  ZipExtractor myzip;
  myzip.OnArchiveItemProgress = [&window](const std::string& item) {
    window.SetMessagePanel("Unpacking " + item);
  };
  myzip.OnProcessItemFailure = [&](const std::string& item, const std::string&) {
    unpack_ok = false;
    if (boxes < kMostItemBoxes) {
      ++boxes;
      window.ShowMessagePos(ItemFailureText(item));
    } else {
      ++more_failures;
    }
  };
  myzip.OnKeepAlive = [&window] { window.KeepAlive(); };
  myzip.SetBaseDirectory(root);
  myzip.SetFileName(ArchivePath(shared.app_dir, install_archive));

  // Refused before anything is written, rather than stopped half-way.
  const std::uint64_t need = myzip.UnpackedSize("*.*");
  if (const auto free = FreeBytes(root); free && need > *free) {
    window.SetProgress(0);
    window.SetMessagePanel(kNotStartedPanel);
    window.ShowMessagePos(NoSpaceText(root, need, *free));
    return PatchEnd::kNoSpace;
  }

  MarkPatchUnfinished(shared.app_dir, install_archive);
  myzip.RemoveLeftovers = resuming;
  const ZipExtractor::Outcome outcome = myzip.ExtractFiles("*.*");

  window.SetProgress(0);
  if (outcome.out_of_space) {
    // Every later item would fail the same way: one word for all of them.
    window.SetMessagePanel(kIncompletePanel);
    window.ShowMessagePos(DriveFullText(root, outcome.out_of_space_item));
    return PatchEnd::kIncomplete;
  }
  if (more_failures > 0) window.ShowMessagePos(MoreFailuresText(more_failures));
  if (!unpack_ok) {
    window.SetMessagePanel(kIncompletePanel);
    window.ShowMessage(kIncomplete);
    return PatchEnd::kIncomplete;
  }
  // Every item is in place: the POS is whole again.
  ClearUnfinishedPatch(shared.app_dir);
  window.ShowMessagePos(kComplete);
  window.SetMessagePanel(kCompletePanel);
  FadeIntoTray(window);
  return PatchEnd::kComplete;
}

}  // namespace qx
