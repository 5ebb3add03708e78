#pragma once
// The sessions the commands open on the customer-update account (`myftp`).
#include <memory>
#include <string>

#include "core/app_state.h"
#include "core/window_port.h"
#include "update/ftp_session.h"
#include "update/update_server.h"

namespace qx {

// RemoteHost, User, Password, TransferMode and Passive, in this order, as
// every command sets them before its log-on.
void PrepareSession(FtpSession& session, const UpdateServer& server, const FtpAccount& account,
                    int transfer_mode, bool passive);

// `myftp` on the customer-update account in `transfer_mode` (passive as
// `xfer` says), its events shown in the window, logged on. The log-on is
// the one guarded step: when it fails its text is shown at the dialog
// anchor in debug mode only, and the result is null (the server was not
// reached; the command ends).
std::unique_ptr<FtpSession> LogonMyftp(const SharedState& shared, WindowPort& window,
                                       const UpdateServer& server, int transfer_mode);

// LocalFile, then RemoteFile, then the download.
void DownloadFile(FtpSession& myftp, const std::string& remote, const std::string& local);

}  // namespace qx
