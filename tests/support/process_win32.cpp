// Process and Capture for the Windows suites: Windows programs through
// CreateProcessW, shell commands on the Linux machine through Wine.
#include <windows.h>

#include <stdexcept>

#include "platform/win32/command_line.h"
#include "platform/win32/utf16.h"
#include "support/linux_program.h"
#include "support/process.h"

namespace qx::test {

Process::Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
  // The environment block: ours with `env` laid over it, sorted as Windows wants.
  std::map<std::wstring, std::wstring> merged;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* e = block; *e != L'\0'; e += wcslen(e) + 1) {
      const wchar_t* eq = wcschr(e + 1, L'=');  // a leading '=' belongs to the name
      if (eq != nullptr) merged[std::wstring(e, eq)] = eq + 1;
    }
    FreeEnvironmentStringsW(block);
  }
  for (const auto& [k, v] : env) merged[platform::ToWide(k)] = platform::ToWide(v);
  std::wstring block;
  // Each name=value entry ends with a NUL, and one extra NUL ends the block. The std::map keeps
  // the names sorted and lets `env` replace an entry whose name matches exactly.
  for (const auto& [k, v] : merged) block += k + L"=" + v + L'\0';
  block.push_back(L'\0');

  std::wstring line = WideCommandLine(argv);
  const std::wstring program = platform::ToWide(argv.at(0));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // Inheritance is off, so the child gets none of our handles. argv[0] serves both as the
  // application name and as the first token of the command line.
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                      CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &startup, &info)) {
    throw std::runtime_error("cannot start " + argv[0]);
  }
  // The thread handle is not needed. The process handle is kept for waiting and for the exit code,
  // and the destructor closes it.
  CloseHandle(info.hThread);
  handle_ = info.hProcess;
  pid_ = static_cast<pid_t>(info.dwProcessId);
}

Process::~Process() {
  if (Running()) {
    // TerminateProcess with 128 + 9 gives exit status 137, the same as a POSIX child killed by
    // SIGKILL.
    Kill(9);
    WaitExit(std::chrono::seconds(5));
  }
  CloseHandle(static_cast<HANDLE>(handle_));
}

bool Process::Running() {
  if (status_) return false;
  // A zero wait that is not signalled means the process still runs. Once it has ended, the exit
  // code is cached in status_ and later calls return at once.
  if (WaitForSingleObject(static_cast<HANDLE>(handle_), 0) != WAIT_OBJECT_0) return true;
  DWORD code = 0;
  GetExitCodeProcess(static_cast<HANDLE>(handle_), &code);
  status_ = static_cast<int>(code);
  return false;
}

std::optional<int> Process::WaitExit(std::chrono::milliseconds timeout) {
  // Waits at most `timeout`; Running then records the status if the process has ended, and
  // otherwise status_ stays nullopt.
  WaitForSingleObject(static_cast<HANDLE>(handle_), static_cast<DWORD>(timeout.count()));
  Running();
  return status_;
}

void Process::Kill(int sig) {
  if (Running()) TerminateProcess(static_cast<HANDLE>(handle_), static_cast<UINT>(128 + sig));
}

std::string Capture(const std::string& command) {
  // The command runs in the Linux machine's /bin/sh through Wine.
  return RunLinuxProgram({"/bin/sh", "-c", command});
}

}  // namespace qx::test
