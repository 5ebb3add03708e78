#pragma once
// The main window's handlers of the two FTP sessions.
#include "core/window_port.h"
#include "update/ftp_session.h"

namespace qx {

// `myftp`: ConnectionStatus into the connection panel, Transfer into the
// progress bar and its hint ("<bytes> Bytes transfered"), and the window
// kept painting while an operation blocks.
void ConnectMyftpEvents(FtpSession& myftp, WindowPort& window);

// `send_ftp` handles no events; the window is still kept painting.
void ConnectSendFtpEvents(FtpSession& send_ftp, WindowPort& window);

// The progress bar's hint for a transfer that has moved `bytes`.
std::string TransferHint(std::int64_t bytes);

}  // namespace qx
