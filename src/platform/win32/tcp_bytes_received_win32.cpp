#include <winsock2.h>
#include <ws2tcpip.h>
#include <mstcpip.h>

#include <cstddef>

#include "platform/tcp_bytes_received.h"

namespace qx::platform {
namespace {

// SIO_TCP_INFO, version 0, as Windows 10 version 1703 and later answer it;
// spelled out here because the headers show it only to builds that
// require that version.
constexpr DWORD kTcpInfoControl = _WSAIORW(IOC_VENDOR, 39);

struct TcpInfoV0 {
  int State;
  ULONG Mss;
  ULONG64 ConnectionTimeMs;
  BOOLEAN TimestampsEnabled;
  ULONG RttUs;
  ULONG MinRttUs;
  ULONG BytesInFlight;
  ULONG Cwnd;
  ULONG SndWnd;
  ULONG RcvWnd;
  ULONG RcvBuf;
  ULONG64 BytesOut;
  ULONG64 BytesIn;
  ULONG BytesReordered;
  ULONG BytesRetrans;
  ULONG FastRetrans;
  ULONG DupAcksIn;
  ULONG TimeoutEpisodes;
  UCHAR SynRetrans;
};

}  // namespace

std::optional<std::uint64_t> TcpBytesReceived(std::uintptr_t socket) {
  DWORD version = 0;
  TcpInfoV0 info{};
  DWORD returned = 0;
  if (::WSAIoctl(static_cast<SOCKET>(socket), kTcpInfoControl, &version, sizeof version, &info,
                 sizeof info, &returned, nullptr, nullptr) != 0 ||
      returned < offsetof(TcpInfoV0, BytesIn) + sizeof info.BytesIn) {
    return std::nullopt;
  }
  return info.BytesIn;
}

}  // namespace qx::platform
