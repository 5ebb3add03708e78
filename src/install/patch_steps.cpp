/*
 * Shared steps of the patch entries: reading the installed version, building the update folder and
 * archive paths, creating the folder, and opening and using an FTP session.
 */
#include "install/patch_steps.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "core/file_version_text.h"
#include "platform/qx_error.h"
#include "core/version_text.h"
#include "platform/path_text.h"
#include "update/session_events.h"

namespace qx {

void ReadLocalVersion(AppState& state) {
  UpdateState& u = state.update;
  u.local_version_text = GetFileVersionText(state.shared.pos_exe_path);
  const std::string digits = StripDots(u.local_version_text);
  // The number is parsed before assignment, so on failure local_version_no keeps its value while
  // local_version_text already holds the new text; "2.9.5" gives 295, and empty text throws.
  const auto number = ParseDecimalInt32(digits);
  if (!number) {
    throw QxError("'" + digits + "' is not a valid integer value (the file version of " +
                  state.shared.pos_exe_path.text() + ")");
  }
  u.local_version_no = *number;
}

// No separator is added, so app_dir must already end with one.
std::string UpdateFolder(const SharedState& shared) { return shared.app_dir + kUpdateFolderName; }

std::string ArchivePath(const AppState& state) {
  return UpdateFolder(state.shared) + kPathSep + state.update.install_archive;
}

void EnsureUpdateFolder(const SharedState& shared) {
  const std::string folder = UpdateFolder(shared);
  const std::filesystem::path path = PathFromUtf8(folder);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return;
  std::filesystem::create_directory(path, ec);
  // With ec clear but still no folder, creation reported nothing wrong, so the message blames a
  // file of that name.
  if (!std::filesystem::is_directory(path)) {
    throw QxError("Unable to create directory " + folder +
                  (ec ? ": " + ec.message() : std::string(": a file has that name")));
  }
}

std::unique_ptr<FtpSession> LogonMyftp(const SharedState& shared, WindowPort& window,
                                       const UpdateContext& context, int transfer_mode) {
  auto myftp = std::make_unique<FtpSession>();
  // Events and settings are attached before Logon; a failed logon drops the session, and only
  // std::exception is caught.
  ConnectMyftpEvents(*myftp, window);
  PrepareSession(*myftp, context, context.update_account, transfer_mode, shared.xfer);
  try {
    myftp->Logon();
  } catch (const std::exception& e) {
    if (shared.debug_mode) window.ShowMessagePos(e.what());
    return nullptr;
  }
  return myftp;
}

void DownloadFile(FtpSession& myftp, const std::string& remote, const std::string& local) {
  myftp.LocalFile = local;
  myftp.RemoteFile = remote;
  myftp.Download();
}

}  // namespace qx
