// Any text as the server address (QX_UPDATE_SERVER): an address that is
// accepted names a host that cannot change the URL it goes into and a port
// in 1..65535, and written out again it parses to the same endpoint.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "update/server_endpoint.h"

namespace {

[[noreturn]] void Violation(const char* what) {
  std::fprintf(stderr, "endpoint_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto endpoint = qx::ParseEndpoint(input);
  if (!endpoint) return 0;

  if (endpoint->host.empty()) Violation("empty host");
  for (const char c : endpoint->host) {
    if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '@' || c == '?' || c == '#' || c == '[' ||
        c == ']') {
      Violation("the host holds a character that changes a URL");
    }
  }
  if (endpoint->port < 1 || endpoint->port > 65535) Violation("port out of range");

  const bool v6 = endpoint->host.find(':') != std::string::npos;
  const std::string host = v6 ? "[" + endpoint->host + "]" : endpoint->host;
  const auto again = qx::ParseEndpoint(host + ":" + std::to_string(endpoint->port));
  if (!again || !(*again == *endpoint)) Violation("host:port does not parse back to the same endpoint");
  const auto bare = qx::ParseEndpoint(host);
  if (!bare || bare->host != endpoint->host || bare->port != qx::kDefaultFtpPort) {
    Violation("the host alone does not give the default port");
  }
  // Text without a port and without brackets is the host as it stands.
  if (input.find(':') == std::string_view::npos && input.front() != '[') {
    if (endpoint->host != input || endpoint->port != qx::kDefaultFtpPort) Violation("a plain host was changed");
  }
  return 0;
}
