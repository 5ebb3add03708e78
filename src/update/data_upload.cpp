/*
 * Finds the first store-data entry in the POS folder, comparing upper-cased names, and sends it to
 * the server over FTP. UploadStoreData turns the shared POS folder into a host path and asks
 * FirstStoreDataName for a name. It goes on only if that entry is a regular file. It then prepares
 * one FtpSession and calls logon, upload and logoff, in that order.
 */
#include "update/data_upload.h"

#include <filesystem>

#include "platform/ascii.h"
#include "platform/host_path.h"
#include "platform/path_text.h"
#include "update/session_events.h"
#include "update/update_session.h"

namespace qx {
namespace {

bool MatchesStoreData(const std::string& name) {
  const std::string u = AsciiUpper(name);
  // The minimum of 6 stops the "BD" prefix and the ".DBF" suffix from overlapping, so "BD.DBF" is
  // the shortest name that matches.
  return u.size() >= 6 && u.compare(0, 2, "BD") == 0 && u.compare(u.size() - 4, 4, ".DBF") == 0;
}

}  // namespace

std::optional<std::string> FirstStoreDataName(const std::string& host_dir) {
  std::optional<std::string> first;
  std::string first_upper;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(PathFromUtf8(host_dir), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = PathToUtf8(it->path().filename());
    if (!MatchesStoreData(name)) continue;
    const std::string u = AsciiUpper(name);
    // Names are compared upper-cased, so "bd2.dbf" sorts after "BD1.DBF". A directory read error
    // simply ends the loop, keeping whatever was found before it.
    if (!first || u < first_upper) {
      first = name;
      first_upper = u;
    }
  }
  return first;
}

void UploadStoreData(const SharedState& shared, WindowPort& window, const UpdateServer& server) {
  const std::string host_dir = platform::ToHostPath(shared.pos_dir);
  const auto name = FirstStoreDataName(host_dir);
  if (!name) return;
  std::string local = host_dir;
  // A separator is added only when the path does not already end in one.
  if (!local.empty() && local.back() != '/' && local.back() != '\\') local += '/';
  local += *name;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(PathFromUtf8(local), ec)) return;

  FtpSession send_ftp;
  ConnectSendFtpEvents(send_ftp, window);
  send_ftp.LocalFile = local;
  send_ftp.RemoteFile = *name;
  send_ftp.Overwrite = true;
  PrepareSession(send_ftp, server, server.upload_account, FtpSession::kModeBinary, shared.xfer);
  send_ftp.Logon();
  send_ftp.Upload();
  send_ftp.Logoff();
}

}  // namespace qx
