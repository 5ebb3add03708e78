#pragma once
// The main window's handlers of the two FTP sessions.
#include "core/window_port.h"
#include "update/ftp_session.h"

namespace qx {

// `myftp`: ConnectionStatus into the connection panel, Transfer into the
// progress bar and its hint ("<bytes> Bytes transfered"), the window kept
// painting while an operation blocks, and the operation stopped when the
// session ends.
void ConnectMyftpEvents(FtpSession& myftp, WindowPort& window);

// `send_ftp` handles no events; the window is still kept painting and the
// upload stopped when the session ends.
void ConnectSendFtpEvents(FtpSession& send_ftp, WindowPort& window);

// The progress bar's hint for a transfer that has moved `bytes`.
std::string TransferHint(std::int64_t bytes);

}  // namespace qx
