/*
 * Sets up and opens sessions on the update server. PrepareSession copies the endpoint, account,
 * mode, passive flag and time-outs onto a session. LogonMyftp builds a session from the update
 * account, connects its events to the window and logs on. On failure it returns null. DownloadFile
 * sets the two paths and then downloads.
 */
#include "update/update_session.h"

#include <exception>

#include "update/session_events.h"

namespace qx {

void PrepareSession(FtpSession& session, const UpdateServer& server, const FtpAccount& account,
                    int transfer_mode, bool passive) {
  session.RemoteHost = server.endpoint.host;
  session.RemotePort = server.endpoint.port;
  session.User = account.user;
  session.Password = account.password;
  session.TransferMode = transfer_mode;
  session.Passive = passive;
  // Time-outs are set with the rest, so they are in place before Logon is called.
  session.Timeouts = server.timeouts;
}

std::unique_ptr<FtpSession> LogonMyftp(const SharedState& shared, WindowPort& window,
                                       const UpdateServer& server, int transfer_mode) {
  auto myftp = std::make_unique<FtpSession>();
  ConnectMyftpEvents(*myftp, window);
  PrepareSession(*myftp, server, server.update_account, transfer_mode, shared.xfer);
  try {
    myftp->Logon();
  } catch (const std::exception& e) {
    if (shared.debug_mode) window.ShowMessagePos(e.what());
    // A null result means the logon failed; its text was shown only in debug mode.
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
