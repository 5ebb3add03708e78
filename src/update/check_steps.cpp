/*
 * Implements the steps shared by the update check and the patch entries, each working on the state
 * it is handed. FetchNotesAndManifest is the one step that reaches the server; the others read the
 * POS executable's version or the fetched notes, or choose from numbers already known.
 */
#include "update/check_steps.h"

#include "core/file_version_text.h"
#include "core/version_text.h"
#include "platform/qx_error.h"
#include "update/notes_file.h"
#include "update/update_session.h"
#include "update/version_manifest.h"

namespace qx {

void ResetThresholds(UpdateState& update) { update.party_stop = kPartyStopDefault; }

bool FetchNotesAndManifest(const SharedState& shared, UpdateState& update, WindowPort& window,
                           const UpdateServer& server) {
  // An empty result means the log-on failed: nothing is downloaded and the manifest is not read.
  const auto myftp = LogonMyftp(shared, window, server, FtpSession::kModeAscii);
  if (!myftp) return false;
  if (shared.debug_mode) window.ShowMessagePos("download relnot.txt");
  window.SetMessagePanel("Checking for update.");
  for (const char* name : {kReleaseNotesFile, kPatchNotesFile, kManifestFileName}) {
    DownloadFile(*myftp, name, shared.app_dir + name);
  }
  ReadVersionManifest(shared.app_dir, update);
  myftp->Logoff();
  return true;
}

LocalVersion ReadLocalVersion(const PosPath& pos_exe_path) {
  LocalVersion out;
  out.text = GetFileVersionText(pos_exe_path);
  // "2.9.5" becomes "295" and then 295.
  out.number = ParseDecimalInt32(StripDots(out.text));
  return out;
}

void TakeLocalVersion(const PosPath& pos_exe_path, UpdateState& update) {
  const LocalVersion local = ReadLocalVersion(pos_exe_path);
  update.local_version_text = local.text;
  if (!local.number) {
    throw QxError("'" + StripDots(local.text) + "' is not a valid integer value (the file version of " +
                  pos_exe_path.text() + ")");
  }
  update.local_version_no = *local.number;
}

ArchiveChoice ChooseArchive(std::int32_t sys_type, std::int32_t local_version_no,
                            const std::string& web_archive) {
  // A version of 290 on any store gets patchnote.txt and patch295.zip, whatever archive the server
  // names.
  if (sys_type == 2 || local_version_no < kLiquorReq) return {kPatchNotesFile, kPatchArchive};
  return {kReleaseNotesFile, web_archive};
}

std::optional<std::vector<std::string>> ChosenNotes(const std::string& app_dir,
                                                    const ArchiveChoice& choice) {
  return ReadNotesFile(app_dir + choice.notes_file);
}

}  // namespace qx
