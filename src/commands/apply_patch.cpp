#include "commands/apply_patch.h"

#include "commands/not_reached_report.h"
#include "commands/patch_rules.h"
#include "commands/unpack_patch_archive.h"
#include "update/archive_version.h"
#include "update/check_steps.h"
#include "update/patch_archive.h"

namespace qx {

PatchEnd ApplyNewestUpdate(AppState& state, WindowPort& window, const UpdateServer& server,
                           const Clock& clock, const MonthNames& month_names) {
  const SharedState& s = state.shared;
  UpdateState& u = state.update;

  // Before any contact with the server.
  if (PendingUpdateStops(s, window)) return PatchEnd::kPendingUpdate;

  // The check's own steps, afresh.
  ResetThresholds(u);
  if (!FetchNotesAndManifest(s, u, window, server)) {
    ReportServerNotReached(window);
    return PatchEnd::kNotReached;
  }
  TakeLocalVersion(s.pos_exe_path, u);
  const ArchiveChoice choice = ChooseArchive(s.sys_type, u.local_version_no, u.web_archive);
  if (auto notes = ChosenNotes(s.app_dir, choice)) window.ShowNotes(*notes);
  u.update_archive = choice.update_archive;

  // The bar still shows the notes' transfer at 100 %; the rules' boxes (the
  // weekend question) come before anything of the archive has arrived.
  window.SetProgress(0);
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
  // A copy already fetched is used as it is.
  if (!HaveArchive(s.app_dir, u.install_archive) &&
      !FetchArchive(s, window, server, u.install_archive)) {
    ReportServerNotReached(window);
    return PatchEnd::kNotReached;
  }

  u.web_version_no = u.web_version;
  window.SetProgress(0);
  if (u.local_version_no >= u.web_version_no) {
    window.ShowMessagePos("No update is avaulable at this time.");
    // Not left saying "Downloading patch." or "Checking for update.".
    window.SetMessagePanel("No update available.");
    window.HideToTray();
    return PatchEnd::kNoUpdate;
  }
  const PatchEnd end = UnpackPatchArchive(s, u.install_archive, window, kApplyUpdateQuestion);
  if (end == PatchEnd::kComplete) ShowInstalledVersion(s, u, window);
  return end;
}

}  // namespace qx
