#pragma once
// Steps the two patch entries share: the installed POS version, the update
// folder and the archive in it, and the guarded logon of `myftp`.
#include <memory>
#include <string>

#include "core/app_state.h"
#include "core/window_port.h"
#include "update/ftp_session.h"
#include "update/update_context.h"

namespace qx {

inline constexpr const char* kUpdateFolderName = "update";

// local_version_text := GetFileVersionText(pos_exe_path); local_version_no :=
// that text without dots as a decimal integer. Raises QxError when it is not
// one (a POS executable without a numeric file version); local_version_no then
// keeps its value.
void ReadLocalVersion(AppState& state);

// app_dir + "update".
std::string UpdateFolder(const SharedState& shared);
// app_dir + "update" + separator + install_archive.
std::string ArchivePath(const AppState& state);
// Creates the update folder when it is missing (one level); raises QxError
// when it cannot be made.
void EnsureUpdateFolder(const SharedState& shared);

// Opens `myftp` on the customer-update account in `transfer_mode`, its events
// connected to the window. On a failed logon shows its text at the dialog
// anchor in debug mode only and returns null: the command ends.
std::unique_ptr<FtpSession> LogonMyftp(const SharedState& shared, WindowPort& window,
                                       const UpdateContext& context, int transfer_mode);

// LocalFile, then RemoteFile, then the download.
void DownloadFile(FtpSession& myftp, const std::string& remote, const std::string& local);

}  // namespace qx
