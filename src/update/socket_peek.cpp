/*
 * Lets the caller watch libcurl's sockets without disturbing them. PeekSocket copies at most one
 * byte with MSG_PEEK, leaving it queued. AnyReadable waits until one of several sockets has input,
 * and ShutDownSocket breaks a connection so that pending operations fail at once.
 */
#include "update/socket_peek.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#include <sys/socket.h>
#endif

#include <cerrno>

namespace qx {

SocketNext PeekSocket(curl_socket_t s) {
  char c = 0;
#ifdef MSG_DONTWAIT
  const auto n = ::recv(s, &c, 1, MSG_PEEK | MSG_DONTWAIT);
#else
  const auto n = ::recv(s, &c, 1, MSG_PEEK);  // libcurl's sockets do not block
#endif
  if (n > 0) return SocketNext::kData;
  if (n == 0) return SocketNext::kEnd;
#ifdef _WIN32
  const bool would_block = ::WSAGetLastError() == WSAEWOULDBLOCK;
#else
  const bool would_block = errno == EAGAIN || errno == EWOULDBLOCK;
#endif
  // Any error other than would-block is reported as data, so that libcurl's own read meets it and
  // handles it.
  return would_block ? SocketNext::kNothingYet : SocketNext::kData;
}

bool AnyReadable(std::initializer_list<curl_socket_t> sockets, int wait_ms) {
#ifdef _WIN32
  fd_set read_set;
  FD_ZERO(&read_set);
  for (curl_socket_t s : sockets) {
    if (s != CURL_SOCKET_BAD) FD_SET(s, &read_set);
  }
  if (read_set.fd_count == 0) {  // select would not wait
    ::Sleep(static_cast<DWORD>(wait_ms));
    return false;
  }
  // A wait of 1500 ms gives 1 s and 500000 µs.
  timeval tv{wait_ms / 1000, (wait_ms % 1000) * 1000};
  return ::select(0, &read_set, nullptr, nullptr, &tv) > 0;
#else
  pollfd p[4]{};
  nfds_t n = 0;
  for (curl_socket_t s : sockets) {
    // At most four sockets are watched and any further ones are skipped; with none left, poll only
    // sleeps for wait_ms.
    if (s == CURL_SOCKET_BAD || n == 4) continue;
    p[n].fd = s;
    p[n].events = POLLIN;
    ++n;
  }
  // poll also reports a hang-up or an error as ready, which covers a socket whose peer has ended.
  return ::poll(p, n, wait_ms) > 0;
#endif
}

void ShutDownSocket(curl_socket_t s) {
  if (s == CURL_SOCKET_BAD) return;
#ifdef _WIN32
  ::shutdown(s, SD_BOTH);
#else
  ::shutdown(s, SHUT_RDWR);
#endif
}

}  // namespace qx
