/*
 * Wires the two FTP sessions' callbacks to the main window. Each handler captures the window by
 * reference, so the window must outlive the session or the handlers must be replaced first.
 */
#include "update/session_events.h"

namespace qx {

std::string TransferHint(std::int64_t bytes) { return std::to_string(bytes) + " Bytes transfered"; }

void ConnectMyftpEvents(FtpSession& myftp, WindowPort& window) {
  myftp.OnConnectionStatus = [&window](const std::string& status) {
    window.SetConnectionPanel(status);
  };
  myftp.OnTransfer = [&window](std::int64_t bytes, int percent) {
    window.SetProgress(percent);
    window.SetProgressHint(TransferHint(bytes));
  };
  myftp.OnKeepAlive = [&window] { window.KeepAlive(); };
  myftp.Cancelled = [&window] { return window.SessionEnding(); };
}

void ConnectSendFtpEvents(FtpSession& send_ftp, WindowPort& window) {
  // Set explicitly to nullptr so that no handler assigned earlier keeps updating the connection
  // panel or progress bar during uploads.
  send_ftp.OnConnectionStatus = nullptr;
  send_ftp.OnTransfer = nullptr;
  send_ftp.OnKeepAlive = [&window] { window.KeepAlive(); };
  send_ftp.Cancelled = [&window] { return window.SessionEnding(); };
}

}  // namespace qx
