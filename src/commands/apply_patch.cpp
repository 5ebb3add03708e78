#include "commands/apply_patch.h"

#include "commands/finish_patch.h"
#include "commands/patch_rules.h"
#include "commands/unfinished_patch.h"
#include "commands/unpack_patch_archive.h"
#include "commands/whole_archive_copy.h"
#include "update/archive_version.h"
#include "update/check_steps.h"
#include "update/patch_archive.h"

namespace qx {

PatchEnd ApplyNewestUpdate(AppState& state, WindowPort& window, const UpdateServer& server,
                           const Clock& clock, const MonthNames& month_names) {
  const SharedState& s = state.shared;
  UpdateState& u = state.update;

  // A half-applied patch is finished before anything else is considered.
  if (const auto unfinished = UnfinishedPatch(s.app_dir)) {
    return FinishUnfinishedPatch(state, window, server, *unfinished, /*fresh_copy=*/false);
  }

  // Before any contact with the server.
  if (PendingUpdateStops(s, window)) return PatchEnd::kPendingUpdate;

  // The check's own steps, afresh.
  ResetThresholds(u);
  if (!FetchNotesAndManifest(s, u, window, server)) return PatchEnd::kNotReached;
  TakeLocalVersion(s.pos_exe_path, u);
  const ArchiveChoice choice = ChooseArchive(s.sys_type, u.local_version_no, u.web_archive);
  if (auto notes = ChosenNotes(s.app_dir, choice)) window.ShowNotes(*notes);
  u.update_archive = choice.update_archive;

  if (!CheckPatchRules(PatchEntry::Click, s, u, window, clock, month_names)) {
    return PatchEnd::kStoppedByRules;
  }

  // Whatever the check chose, the click installs the newest full update.
  EnsureUpdateFolder(s.app_dir);
  u.install_archive = u.web_archive;
  if (!ArchiveVersionNo(u.install_archive)) {
    window.SetMessagePanel("Error Checking Remote version.");
    return PatchEnd::kBadArchiveName;
  }
  // A copy already fetched is taken for now; it is read back before it is
  // unpacked (below), so a click that finds nothing to install costs no
  // read of it.
  const bool had_copy = HaveArchive(s.app_dir, u.install_archive);
  if (!had_copy && !FetchWholeArchive(s, window, server, u.install_archive)) {
    return PatchEnd::kNotReached;
  }

  u.web_version_no = u.web_version;
  window.SetProgress(0);
  if (u.local_version_no >= u.web_version_no) {
    window.ShowMessagePos("No update is avaulable at this time.");
    window.HideToTray();
    return PatchEnd::kNoUpdate;
  }
  // A copy left by an earlier click may be a cut transfer: fetched afresh
  // unless it reads back whole.
  if (had_copy && !HaveWholeArchive(s, window, u.install_archive) &&
      !FetchWholeArchive(s, window, server, u.install_archive)) {
    return PatchEnd::kNotReached;
  }
  return UnpackPatchArchive(s, u.install_archive, window, kApplyUpdateQuestion);
}

}  // namespace qx
