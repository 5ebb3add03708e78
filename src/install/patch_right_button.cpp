#include "install/patch_right_button.h"

#include <filesystem>
#include <system_error>

#include "install/archive_version.h"
#include "install/patch_rules.h"
#include "install/patch_steps.h"
#include "install/unpack_patch_archive.h"
#include "platform/regional_month.h"
#include "platform/path_text.h"

namespace qx {
namespace {

// The remote name is only probed: the listing's entries are not used.
bool ProbeListing(const SharedState& s, WindowPort& window, const UpdateContext& context,
                  const std::string& panel_text, const std::string& remote) {
  auto myftp = LogonMyftp(s, window, context, FtpSession::kModeBinary);
  if (!myftp) return false;
  window.SetMessagePanel(panel_text);
  myftp->LocalFile.clear();
  myftp->RemoteFile = remote;
  // Before any check the name is empty: a listing of nothing but the login
  // folder, whose entries would not be used; the session refuses an empty
  // name, so that listing is left out.
  if (!remote.empty()) myftp->ListDirectory();
  myftp->Logoff();
  return true;
}

}  // namespace

void patch_butMouseDown(AppState& state, WindowPort& window, const UpdateContext& context,
                        MouseButton button, const Clock& clock, const MonthNames& month_names) {
  if (button != MouseButton::Right) return;
  SharedState& s = state.shared;
  UpdateState& u = state.update;

  // 1, 2.
  ReadLocalVersion(state);
  if (!CheckPatchRules(PatchEntry::RightButton, state, window, clock, month_names)) return;

  // 3, 4.
  EnsureUpdateFolder(s);
  if (!ProbeListing(s, window, context, "Getting update filename.", u.update_archive)) return;

  // 5.
  const auto archive_version = ArchiveVersionNo(u.install_archive, PatchEntry::RightButton);
  if (!archive_version) {
    window.SetMessagePanel("Error Checking Remote version.");
    return;
  }
  u.archive_version_no = *archive_version;

  // 6.
  if (!ProbeListing(s, window, context, "Checking for a patch.", u.update_archive)) return;

  // 7. Always a fresh copy; one that cannot be deleted is used as it is.
  const std::string archive = ArchivePath(state);
  const std::filesystem::path local = PathFromUtf8(archive);
  std::error_code ec;
  std::filesystem::remove(local, ec);
  if (!std::filesystem::exists(local, ec)) {
    auto myftp = LogonMyftp(s, window, context, FtpSession::kModeBinary);
    if (!myftp) return;
    window.SetMessagePanel("Downloading patch.");
    DownloadFile(*myftp, u.install_archive, archive);
    myftp->Logoff();
  }

  // 8.
  u.web_version_no = *archive_version;
  window.SetProgress(0);

  // 9.
  if (u.local_version_no > u.web_version_no) {
    window.ShowMessagePos("No patch is avaulable at this time.");
    return;
  }

  // 10.
  UnpackPatchArchive(state, window, kApplyPatchQuestion);
}

void patch_butMouseDown(AppState& state, WindowPort& window, const UpdateContext& context,
                        MouseButton button) {
  patch_butMouseDown(state, window, context, button, SystemClock(),
                     platform::RegionalMonthAbbrev);
}

}  // namespace qx
