#pragma once
// How many bytes a connected TCP socket has received so far, as the
// system counts them: what the program has read plus what still waits in
// the socket. Compared with what a library has handed on, it tells whether
// the library holds bytes it has read but not yet looked at.
#include <cstdint>
#include <optional>

namespace qx::platform {

// `socket`: a connected TCP socket (a file descriptor on POSIX, a SOCKET
// on Windows). Empty where the system does not keep the count (Windows
// before 10 version 1703) or the socket is not a TCP connection.
std::optional<std::uint64_t> TcpBytesReceived(std::uintptr_t socket);

}  // namespace qx::platform
