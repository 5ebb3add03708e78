/*
 * Runs one update check. If the utility's own update is available, that runs and the check ends.
 * Otherwise the check logs on and downloads the notes and version.ini. It then reads the installed
 * POS version and picks the archive and notes. It may upload store data, draws the banner and
 * writes the marker. ReportOutcome then compares `local_version_no` with `web_version_no` and
 * either reports no update or offers one. When it offers one, it sets `update_offered`.
 */
#include "update/update_check.h"

#include <exception>

#include "core/file_version_text.h"
#include "core/timed_message_dlg.h"
#include "core/version_text.h"
#include "update/data_upload.h"
#include "update/notes_file.h"
#include "update/session_events.h"
#include "update/version_banner.h"
#include "update/version_manifest.h"
#include "update/version_marker.h"

namespace qx {
namespace {

void ShowNotesIfPresent(const SharedState& shared, WindowPort& window, const char* notes_file) {
  // The copy just downloaded; when it is not there the memo stays as it was.
  if (auto lines = ReadNotesFile(shared.app_dir + notes_file)) window.ShowNotes(*lines);
}

void NoUpdateReport(const UpdateState& update, WindowPort& window) {
  window.SetMessagePanel("No update available.");
  if (!update.quiet_check) {
    TimedMessageDlg(window, "No update is available for your system at this time.",
                    MsgType::Information, kOk, 0);
  }
  window.HideToTray();
}

void ReportOutcome(AppState& state, WindowPort& window) {
  UpdateState& u = state.update;
  const std::int32_t local = u.local_version_no;
  const std::int32_t web = u.web_version_no;
  // Store type 2 is offered nothing when the manifest's party_stop is below the web version.
  const bool party_capped = state.shared.sys_type == 2 && u.party_stop < web;

  // When the window is minimised, only a tray notice is shown, and no dialog.
  if (window.IsMinimised()) {
    if (local >= web) {
      window.ShowTrayNotice("You are running the current version");
    } else if (party_capped) {
      window.ShowTrayNotice("No Update is available");
    } else {
      u.update_offered = true;
      window.ShowTrayNotice("An patch is available");
    }
    return;
  }

  // A web version that is equal or lower counts as no update, the same as the party cap.
  if (web <= local || party_capped) {
    NoUpdateReport(u, window);
    return;
  }
  window.SetMessagePanel("Patch available Ver #" + std::to_string(web));
  TimedMessageDlg(window, "Patch is available Version " + std::to_string(web),
                  MsgType::Information, kOk, 0);
  u.update_offered = true;
}

}  // namespace

void check_butClick(AppState& state, WindowPort& window, const UpdateContext& context) {
  SharedState& s = state.shared;
  UpdateState& u = state.update;

  // 1. The utility's own update takes precedence over the POS check.
  if (context.new_version_available && context.new_version_available()) {
    // The POS check does not run in the same click as the self-update.
    if (context.run_self_update) context.run_self_update();
    return;
  }

  // 2. Thresholds.
  u.liquor_req = kPatchThreshold;
  // ReadVersionManifest overwrites party_stop from the manifest; `liquor_req` stays at 295.
  u.party_stop = kPatchThreshold;

  // 3. Logon, the one guarded step.
  FtpSession myftp;
  ConnectMyftpEvents(myftp, window);
  PrepareSession(myftp, context, context.update_account, FtpSession::kModeAscii, s.xfer);
  try {
    // Only the logon is caught; a failed logon ends the check quietly, before anything is
    // downloaded.
    myftp.Logon();
  } catch (const std::exception& e) {
    if (s.debug_mode) window.ShowMessagePos(e.what());
    return;
  }

  // 4, 5.
  if (s.debug_mode) window.ShowMessagePos("download relnot.txt");
  window.SetMessagePanel("Checking for update.");

  // 6. Notes and manifest into app_dir; a failure here is not caught.
  for (const char* name : {kReleaseNotesFile, kPatchNotesFile, kManifestFileName}) {
    // The downloads run in this order and are not caught, so a failed download ends the check
    // before the manifest is read.
    myftp.LocalFile = s.app_dir + name;
    myftp.RemoteFile = name;
    myftp.Download();
  }

  // 7.
  ReadVersionManifest(state);
  myftp.Logoff();

  // 8. The installed POS version.
  u.local_version_text = GetFileVersionText(s.pos_exe_path);
  // A version text of "2.9.5" becomes "295" and then 295. Text that does not parse ends the check
  // here.
  const auto local = ParseDecimalInt32(StripDots(u.local_version_text));
  if (!local) {
    window.SetMessagePanel("Error Checking Local version.");
    return;
  }
  u.local_version_no = *local;

  // 9. Which archive an installation needs, and its notes.
  if (s.sys_type == 2 || u.local_version_no < u.liquor_req) {
    ShowNotesIfPresent(s, window, kPatchNotesFile);
    u.update_archive = kPatchArchive;
  } else {
    ShowNotesIfPresent(s, window, kReleaseNotesFile);
    u.update_archive = u.web_archive;
  }

  // 10. Store data for the vendor.
  if (s.send_data) UploadStoreData(s, window, context);

  // 11, 12.
  window.SetProgress(0);
  // `web_version_no` is what ReportOutcome and the marker compare and store.
  u.web_version_no = u.web_version;
  u.install_archive = u.update_archive;

  // 13.
  const VersionBanner banner = MakeVersionBanner(state);
  window.SetBanner(banner.caption, banner.colour);

  // 14.
  WriteVersionMarker(s, u.web_version_no);

  // 15.
  ReportOutcome(state, window);
}

}  // namespace qx
