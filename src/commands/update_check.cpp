/*
 * Runs an update check and turns its result into what the operator sees. The utility's own update
 * comes first. The POS check fetches notes and manifest, reads the executable's version, chooses
 * the archive, and sets notes, banner and marker. DecideCheckOutcome then picks the texts from its
 * arguments alone, and ShowCheckOutcome displays them.
 */
#include "commands/update_check.h"

#include "commands/not_reached_report.h"
#include "commands/timed_message_dlg.h"
#include "update/check_steps.h"
#include "update/data_upload.h"
#include "update/version_banner.h"
#include "update/version_marker.h"

namespace qx {

CheckOutcome DecideCheckOutcome(std::int32_t local_version_no, std::int32_t web_version_no,
                                std::int32_t sys_type, std::int32_t party_stop, bool minimised,
                                bool quiet_check) {
  const std::int32_t local = local_version_no;
  const std::int32_t web = web_version_no;
  // A Party/Smoke store may not go past party_stop: with party_stop 300 and web 310, no patch is
  // offered even when local is 290.
  const bool party_capped = sys_type == 2 && party_stop < web;
  CheckOutcome out;
  if (minimised) {
    // The window is not touched and the message panel not set.
    out.in_tray = true;
    // In the tray the comparison comes before the cap, so a capped store already at or above web
    // reads as current.
    if (local >= web) {
      out.tray_notice = "You are running the current version";
    } else if (party_capped) {
      out.tray_notice = "No Update is available";
    } else {
      out.offered = true;
      out.tray_notice = "An patch is available";
    }
    return out;
  }
  if (web <= local || party_capped) {
    out.message_panel = "No update available.";
    // A quiet check with nothing new sets only the panel and goes to the tray without a box.
    if (!quiet_check) out.dialog = "No update is available for your system at this time.";
    out.hide_to_tray = true;
    return out;
  }
  // "Patch" whichever archive was chosen; the box shows for a quiet check too.
  out.offered = true;
  out.message_panel = "Patch available Ver #" + std::to_string(web);
  out.dialog = "Patch is available Version " + std::to_string(web);
  return out;
}

void ShowCheckOutcome(const CheckOutcome& outcome, WindowPort& window) {
  if (outcome.in_tray) {
    window.ShowTrayNotice(outcome.tray_notice);
    return;
  }
  window.SetMessagePanel(outcome.message_panel);
  // The box closes itself after kAutoCloseAfter, so an unattended check does not wait forever;
  // hiding to the tray comes only after it is gone.
  if (!outcome.dialog.empty()) {
    TimedMessageDlg(window, outcome.dialog, MsgType::Information, kOk, 0);
  }
  if (outcome.hide_to_tray) window.HideToTray();
}

CheckResult CheckForPosUpdate(AppState& state, WindowPort& window, const UpdateServer& server,
                              bool quiet_check) {
  const SharedState& s = state.shared;
  UpdateState& u = state.update;

  ResetThresholds(u);
  // A failed log-on ends the check; its error shows in debug mode only, but
  // the operator is told that nothing was compared.
  if (!FetchNotesAndManifest(s, u, window, server)) {
    ReportServerNotReached(window);
    return {CheckEnd::kNotReached, {}};
  }

  const LocalVersion local = ReadLocalVersion(s.pos_exe_path);
  u.local_version_text = local.text;
  // Without a numeric version nothing is compared, and the web version, banner and marker are left
  // as they were.
  if (!local.number) {
    window.SetMessagePanel("Error Checking Local version.");
    return {CheckEnd::kNoLocalVersion, {}};
  }
  u.local_version_no = *local.number;

  // The copy of the notes just fetched; when it is not there the memo stays
  // as it was.
  const ArchiveChoice choice = ChooseArchive(s.sys_type, u.local_version_no, u.web_archive);
  if (auto notes = ChosenNotes(s.app_dir, choice)) window.ShowNotes(*notes);
  u.update_archive = choice.update_archive;

  if (s.send_data) UploadStoreData(s, window, server);

  window.SetProgress(0);
  // web_version_no and install_archive take this check's values before the banner and marker are
  // built from them.
  u.web_version_no = u.web_version;
  u.install_archive = u.update_archive;
  const VersionBanner banner = MakeVersionBanner(s.sys_type, u.local_version_text, u.install_archive);
  window.SetBanner(banner.caption, banner.colour);
  WriteVersionMarker(s, u.web_version_no);

  const CheckResult result{
      CheckEnd::kReported, DecideCheckOutcome(u.local_version_no, u.web_version_no, s.sys_type,
                                              u.party_stop, window.IsMinimised(), quiet_check)};
  ShowCheckOutcome(result.outcome, window);
  // The flag is only ever set here; StartupCheck clears it before its check.
  if (result.outcome.offered) u.update_offered = true;
  return result;
}

CheckResult CheckForUpdate(AppState& state, WindowPort& window, const UpdateServer& server,
                           SelfUpdater& self_update, bool quiet_check) {
  // When the utility itself has a newer version, its wizard runs instead and the POS check is
  // skipped.
  if (self_update.NewVersionAvailable()) {
    self_update.RunWizard();
    return {CheckEnd::kSelfUpdate, {}};
  }
  return CheckForPosUpdate(state, window, server, quiet_check);
}

}  // namespace qx
