#pragma once
// What the update commands need besides the state and the window: the
// server, its accounts, the session time-outs and the self-update.
#include <functional>

#include "update/ftp_session.h"
#include "update/server_endpoint.h"

namespace qx {

struct UpdateContext {
  ServerEndpoint endpoint = DefaultEndpoint();
  FtpAccount update_account = UpdateAccount();
  FtpAccount upload_account = UploadAccount();
  FtpTimeouts timeouts;

  // The self-update: whether the server offers a newer utility (false when
  // it cannot be reached), and the wizard that installs it and restarts.
  // Either may be empty, which counts as "no newer version".
  std::function<bool()> new_version_available;
  std::function<void()> run_self_update;
};

// Opens a session the way every command does: RemoteHost, User, Password,
// TransferMode and Passive, in this order (the caller then calls Logon).
void PrepareSession(FtpSession& session, const UpdateContext& context, const FtpAccount& account,
                    int transfer_mode, bool passive);

}  // namespace qx
