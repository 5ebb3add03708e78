/*
 * Runs the click entry as one sequence over AppState: stop on a pending update, fetch the manifest
 * and notes, read the installed version, choose notes and archive, apply the rules, make sure the
 * update folder and archive exist, compare versions, then hand over to UnpackPatchArchive. Each
 * early return leaves the state as far as it got.
 */
#include "install/patch_command.h"

#include <filesystem>
#include <system_error>

#include "install/archive_version.h"
#include "install/patch_rules.h"
#include "install/patch_steps.h"
#include "install/unpack_patch_archive.h"
#include "platform/regional_month.h"
#include "platform/path_text.h"
#include "update/notes_file.h"
#include "update/update_check.h"
#include "update/version_manifest.h"

namespace qx {
namespace {

// Uses the error_code overload, so a path that cannot be checked counts as missing and the archive
// is fetched again.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(PathFromUtf8(path), ec);
}

}  // namespace

void patch_butClick(AppState& state, WindowPort& window, const UpdateContext& context,
                    const Clock& clock, const MonthNames& month_names) {
  SharedState& s = state.shared;
  UpdateState& u = state.update;

  // 1.
  if (PendingUpdateStops(s, window)) return;

  // 2.
  u.liquor_req = kPatchThreshold;
  u.party_stop = kPatchThreshold;

  // 3. The manifest and notes, afresh.
  {
    auto myftp = LogonMyftp(s, window, context, FtpSession::kModeAscii);
    if (!myftp) return;
    if (s.debug_mode) window.ShowMessagePos("download relnot.txt");
    window.SetMessagePanel("Checking for update.");
    for (const char* name : {kReleaseNotesFile, kPatchNotesFile, kManifestFileName}) {
      DownloadFile(*myftp, name, s.app_dir + name);
    }
    ReadVersionManifest(state);
    myftp->Logoff();
  }

  // 4.
  ReadLocalVersion(state);

  // 5. The same choice of notes and archive as the update check's.
  const bool patch_notes = s.sys_type == 2 || u.liquor_req > u.local_version_no;
  if (auto lines = ReadNotesFile(s.app_dir + (patch_notes ? kPatchNotesFile : kReleaseNotesFile))) {
    window.ShowNotes(*lines);
  }
  u.update_archive = patch_notes ? std::string(kPatchArchive) : u.web_archive;

  // 6.
  if (!CheckPatchRules(PatchEntry::Click, state, window, clock, month_names)) return;

  // 7, 8.
  EnsureUpdateFolder(s);
  // The archive installed here is the web archive whatever update_archive now names;
  // update_archive stays for the right-button entry, which probes it.
  u.install_archive = u.web_archive;

  // 9.
  const auto archive_version = ArchiveVersionNo(u.install_archive, PatchEntry::Click);
  if (!archive_version) {
    window.SetMessagePanel("Error Checking Remote version.");
    return;
  }
  u.archive_version_no = *archive_version;

  // 10. A copy already fetched is used as it is. Downloads land under a
  // temporary name and take the archive's name only when complete, so a
  // copy here is never a cut transfer.
  const std::string archive = ArchivePath(state);
  if (!FileExists(archive)) {
    auto myftp = LogonMyftp(s, window, context, FtpSession::kModeBinary);
    if (!myftp) return;
    window.SetMessagePanel("Downloading patch.");
    DownloadFile(*myftp, u.install_archive, archive);
    myftp->Logoff();
  }

  // 11.
  u.web_version_no = u.web_version;
  window.SetProgress(0);

  // 12.
  if (u.local_version_no >= u.web_version_no) {
    window.ShowMessagePos("No update is avaulable at this time.");
    window.HideToTray();
    return;
  }

  // 13.
  UnpackPatchArchive(state, window, kApplyUpdateQuestion);
}

void patch_butClick(AppState& state, WindowPort& window, const UpdateContext& context) {
  patch_butClick(state, window, context, SystemClock(), platform::RegionalMonthAbbrev);
}

}  // namespace qx
