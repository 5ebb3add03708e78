/*
 * Builds the server address and the two FTP accounts from build-time values, and turns an address
 * typed as text into an endpoint. ParseEndpoint first splits off a port, after a closing bracket
 * or after a single colon. It then rejects host characters that could redirect the connection and
 * checks the port's range. Without a port, the endpoint keeps the default port 21.
 */
#include "update/server_endpoint.h"

#include "core/version_text.h"

namespace qx {

ServerEndpoint DefaultEndpoint() { return {QX_UPDATE_HOST, kDefaultFtpPort}; }

FtpAccount UpdateAccount() { return {QX_UPDATE_USER, "8157#RxP$"}; }

FtpAccount UploadAccount() { return {QX_UPLOAD_USER, "KpT_UpGrAdE&"}; }

std::optional<ServerEndpoint> ParseEndpoint(std::string_view text) {
  ServerEndpoint out;
  std::string_view port_text;
  // A leading bracket marks an IPv6 address: "[fe80::1]:2121" gives host "fe80::1" and port 2121,
  // while "[::1]x" fails because text after the bracket must start with a colon.
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    out.host = std::string(text.substr(1, close - 1));
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port_text = rest.substr(1);
      if (port_text.empty()) return std::nullopt;
    }
  } else {
    const auto colon = text.find(':');
    if (colon != std::string_view::npos) {
      // A second colon means a bare IPv6 address such as "::1", which is refused rather than split
      // at a guess.
      if (text.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
      port_text = text.substr(colon + 1);
      if (port_text.empty()) return std::nullopt;
      text = text.substr(0, colon);
    }
    out.host = std::string(text);
  }
  if (out.host.empty()) return std::nullopt;
  for (char c : out.host) {
    // Host names and addresses never hold blanks, control characters or
    // URL delimiters; such text would change the address we connect to.
    if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '@' || c == '?' || c == '#' ||
        c == '[' || c == ']') {
      return std::nullopt;
    }
  }
  if (!port_text.empty()) {
    // Signs are refused before parsing, so only plain digits can set the port.
    if (port_text.front() == '+' || port_text.front() == '-') return std::nullopt;
    const auto port = ParseDecimalInt32(port_text);
    if (!port || *port < 1 || *port > 65535) return std::nullopt;
    out.port = *port;
  }
  return out;
}

}  // namespace qx
