#pragma once
// The update server as the commands reach it: where it is, its two
// accounts and the session time-outs.
#include "update/ftp_session.h"
#include "update/server_endpoint.h"

namespace qx {

struct UpdateServer {
  ServerEndpoint endpoint = DefaultEndpoint();
  FtpAccount update_account = UpdateAccount();
  FtpAccount upload_account = UploadAccount();
  FtpTimeouts timeouts;
};

}  // namespace qx
