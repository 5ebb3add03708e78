/*
 * Asks Linux's TCP_INFO record how many bytes a socket has received; the answer is empty on other
 * systems or when the call fails.
 */
#include <sys/socket.h>

#include <cstddef>

#ifdef __linux__
#include <linux/tcp.h>
#include <netinet/in.h>
#endif

#include "platform/tcp_bytes_received.h"

namespace qx::platform {

std::optional<std::uint64_t> TcpBytesReceived(std::uintptr_t socket) {
#ifdef __linux__
  tcp_info info{};
  // getsockopt writes back how many bytes of the record it filled in, which the length check below
  // reads.
  socklen_t size = sizeof info;
  if (::getsockopt(static_cast<int>(socket), IPPROTO_TCP, TCP_INFO, &info, &size) != 0) {
    return std::nullopt;
  }
  // Kernels before 4.1 fill in less and do not keep this count.
  if (size < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) {
    return std::nullopt;
  }
  return info.tcpi_bytes_received;
#else
  (void)socket;
  return std::nullopt;
#endif
}

}  // namespace qx::platform
