/*
 * Runs Linux programs from the Windows suites under Wine, and gives Linux paths for files.
 * ConnectedPair makes a loopback TCP connection. The constructor hands one end to the program as
 * its standard input and output, then closes its own copy of that end. ReadSome gathers whatever
 * arrives on the other end into output_ and sets ended_ once the connection closes. Running and
 * Output are built on ReadSome, and RunLinuxProgram waits up to a minute for a program to end.
 * Outside Windows, LinuxPath returns the path unchanged.
 */
#include "support/linux_program.h"

#ifdef _WIN32
#include <winsock2.h>
#include <windows.h>

#include <stdexcept>

#include "platform/win32/command_line.h"
#include "platform/win32/utf16.h"
#endif

namespace qx::test {

#ifndef _WIN32

std::string LinuxPath(const std::filesystem::path& path) { return path.string(); }

#else

namespace {

void StartWinsock() {
  // The static runs WSAStartup once per process and caches the result, so after a failed start
  // every later call throws.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw std::runtime_error("Winsock did not start");
}

// Two connected loopback sockets: {ours, the program's}.
std::pair<SOCKET, SOCKET> ConnectedPair() {
  StartWinsock();
  const SOCKET listener = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, 0);
  // Port zero in addr lets bind choose a free port, and getsockname then writes that port back
  // into addr for connect to use.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof addr;
  SOCKET theirs = INVALID_SOCKET, ours = INVALID_SOCKET;
  if (listener != INVALID_SOCKET &&
      bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      listen(listener, 1) == 0 &&
      getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    // Not overlapped: the Linux program gets it as a plain descriptor.
    theirs = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, 0);
    if (theirs != INVALID_SOCKET &&
        connect(theirs, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      ours = accept(listener, nullptr, nullptr);
    }
  }
  // The listener is closed in every case, so only the two connected sockets outlive this call.
  if (listener != INVALID_SOCKET) closesocket(listener);
  // A failure at any step leaves ours invalid, so this one check covers all of them.
  if (ours == INVALID_SOCKET) {
    if (theirs != INVALID_SOCKET) closesocket(theirs);
    throw std::runtime_error("no loopback connection for a Linux program");
  }
  return {ours, theirs};
}

}  // namespace

std::string LinuxPath(const std::filesystem::path& path) {
  using ToUnix = char*(CDECL*)(const WCHAR*);
  // Looked up once. The function is exported by Wine's kernel32 only, so outside Wine the pointer
  // is null and every call throws.
  static const auto to_unix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (to_unix == nullptr) throw std::runtime_error("not under Wine: no Linux paths here");
  char* unix_name = to_unix(std::filesystem::absolute(path).wstring().c_str());
  if (unix_name == nullptr) throw std::runtime_error("no Linux path for " + path.string());
  std::string out = unix_name;
  // The returned name is freed on the process heap once it has been copied into out.
  HeapFree(GetProcessHeap(), 0, unix_name);
  return out;
}

std::wstring WideCommandLine(const std::vector<std::string>& argv) {
  std::vector<std::wstring> wide;
  for (const auto& a : argv) wide.push_back(platform::ToWide(a));
  return platform::CommandLine(wide);
}

LinuxProgram::LinuxProgram(const std::vector<std::string>& argv) {
  const auto [ours, theirs] = ConnectedPair();
  socket_ = ours;
  // The program inherits its end; ours stays here.
  SetHandleInformation(reinterpret_cast<HANDLE>(ours), HANDLE_FLAG_INHERIT, 0);
  // Only inheritable handles pass to the child, because bInheritHandles is TRUE below. Keeping
  // ours non-inheritable stops the program from holding our end open.
  SetHandleInformation(reinterpret_cast<HANDLE>(theirs), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = reinterpret_cast<HANDLE>(theirs);
  startup.hStdOutput = reinterpret_cast<HANDLE>(theirs);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  std::wstring line = WideCommandLine(argv);
  // With no application name, the program is taken from the first token of the command line.
  const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &info);
  // From here on only the program holds its end, so the connection closes, and recv sees the end,
  // when the program exits.
  closesocket(theirs);
  if (!started) {
    closesocket(ours);
    throw std::runtime_error("cannot start " + argv.at(0) + " through Wine");
  }
  // Wine fills these in for a Windows program only.
  if (info.hProcess != nullptr) CloseHandle(info.hProcess);
  if (info.hThread != nullptr) CloseHandle(info.hThread);
}

// Closing our end ends the program's standard input.
LinuxProgram::~LinuxProgram() { closesocket(static_cast<SOCKET>(socket_)); }

bool LinuxProgram::ReadSome(int wait_ms) {
  if (ended_) return false;
  const SOCKET s = static_cast<SOCKET>(socket_);
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(s, &readable);
  // For example, wait_ms 1250 gives {1 s, 250000 µs}.
  timeval tv{wait_ms / 1000, (wait_ms % 1000) * 1000};
  if (select(0, &readable, nullptr, nullptr, &tv) <= 0) return false;
  char buf[4096];
  const int n = recv(s, buf, sizeof buf, 0);
  // Zero means the peer closed the connection and a negative value means an error; both count as
  // the end. It still returns true because something happened.
  if (n <= 0) {
    ended_ = true;
  } else {
    output_.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

bool LinuxProgram::Running() {
  // Drains everything already pending without waiting; the loop stops when nothing is pending or
  // the end has been seen.
  while (ReadSome(0)) {
  }
  return !ended_;
}

// Polls in 50 ms slices. On timeout, what was read so far stays in output_ but nullopt is
// returned.
std::optional<std::string> LinuxProgram::Output(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!ended_ && std::chrono::steady_clock::now() < end) ReadSome(50);
  if (!ended_) return std::nullopt;
  return output_;
}

std::string RunLinuxProgram(const std::vector<std::string>& argv) {
  LinuxProgram program(argv);
  // When it returns, the destructor of program closes our end.
  const auto out = program.Output(std::chrono::seconds(60));
  if (!out) throw std::runtime_error(argv.at(0) + " did not end within a minute");
  return *out;
}

#endif

}  // namespace qx::test
