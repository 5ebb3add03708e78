#include "commands/apply_checked_archive.h"

#include "commands/finish_patch.h"
#include "commands/patch_rules.h"
#include "commands/unfinished_patch.h"
#include "commands/unpack_patch_archive.h"
#include "commands/whole_archive_copy.h"
#include "update/archive_version.h"
#include "update/check_steps.h"
#include "update/patch_archive.h"

namespace qx {
namespace {

// Whatever the name starts with, this entry reads its characters 6 to 8.
constexpr std::size_t kVersionCharsFrom = 6;

}  // namespace

PatchEnd ApplyCheckedArchive(AppState& state, WindowPort& window, const UpdateServer& server,
                             const Clock& clock, const MonthNames& month_names) {
  const SharedState& s = state.shared;
  UpdateState& u = state.update;

  // A half-applied patch is finished first, from a fresh copy as this
  // entry always takes.
  if (const auto unfinished = UnfinishedPatch(s.app_dir)) {
    return FinishUnfinishedPatch(state, window, server, *unfinished, /*fresh_copy=*/true);
  }

  // The state the last check or click left is used as it stands.
  TakeLocalVersion(s.pos_exe_path, u);
  if (!CheckPatchRules(PatchEntry::RightButton, s, u, window, clock, month_names)) {
    return PatchEnd::kStoppedByRules;
  }

  EnsureUpdateFolder(s.app_dir);
  if (!ListRemoteName(s, window, server, "Getting update filename.", u.update_archive)) {
    return PatchEnd::kNotReached;
  }
  const auto archive_version_no = VersionCharsAt(u.install_archive, kVersionCharsFrom);
  if (!archive_version_no) {
    window.SetMessagePanel("Error Checking Remote version.");
    return PatchEnd::kBadArchiveName;
  }
  if (!ListRemoteName(s, window, server, "Checking for a patch.", u.update_archive)) {
    return PatchEnd::kNotReached;
  }

  // Always a fresh copy; one that cannot be deleted is used when whole.
  RemoveArchive(s.app_dir, u.install_archive);
  if (!HaveWholeArchive(s, window, u.install_archive) &&
      !FetchWholeArchive(s, window, server, u.install_archive)) {
    return PatchEnd::kNotReached;
  }

  u.web_version_no = *archive_version_no;
  window.SetProgress(0);
  if (u.local_version_no > u.web_version_no) {
    window.ShowMessagePos("No patch is avaulable at this time.");
    return PatchEnd::kNoUpdate;
  }
  return UnpackPatchArchive(s, u.install_archive, window, kApplyPatchQuestion);
}

}  // namespace qx
