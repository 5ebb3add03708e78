#include "update/update_context.h"

namespace qx {

void PrepareSession(FtpSession& session, const UpdateContext& context, const FtpAccount& account,
                    int transfer_mode, bool passive) {
  session.RemoteHost = context.endpoint.host;
  session.RemotePort = context.endpoint.port;
  session.User = account.user;
  session.Password = account.password;
  session.TransferMode = transfer_mode;
  session.Passive = passive;
  session.Timeouts = context.timeouts;
}

}  // namespace qx
