#pragma once
// The update server: where it is and the two accounts on it. Host and
// account names are fixed at build time; the passwords are the program's.
#include <optional>
#include <string>
#include <string_view>

namespace qx {

inline constexpr int kDefaultFtpPort = 21;

struct ServerEndpoint {
  std::string host;
  int port = kDefaultFtpPort;
  friend bool operator==(const ServerEndpoint&, const ServerEndpoint&) = default;
};

struct FtpAccount {
  std::string user;
  std::string password;
};

// The vendor's server on the standard port.
ServerEndpoint DefaultEndpoint();
// Customer-update account (`myftp`, the self-update) and data-upload account (`send_ftp`).
FtpAccount UpdateAccount();
FtpAccount UploadAccount();

// "host", "host:port", "[v6-address]" or "[v6-address]:port". nullopt for an
// empty host, a port that is not a decimal number in 1..65535, or a bare
// IPv6 address without brackets (its colons would be ambiguous).
std::optional<ServerEndpoint> ParseEndpoint(std::string_view text);

}  // namespace qx
