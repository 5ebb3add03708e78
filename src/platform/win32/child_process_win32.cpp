/*
 * Starts a program with quoted arguments and extra environment variables, and follows it through
 * its process handle. The constructor sets the extra variables in this process just long enough
 * for CreateProcessW to hand them to the child, then restores them. ExitCode polls without waiting
 * and keeps the first code it sees. Kill ends the process and waits for it to go. The destructor
 * only closes the handle, so a child that is still running keeps running.
 */
#include <windows.h>

#include <optional>
#include <string>

#include "platform/child_process.h"
#include "platform/qx_error.h"
#include "platform/win32/command_line.h"
#include "platform/win32/system_message.h"
#include "platform/win32/utf16.h"

namespace qx::platform {
namespace {

std::string ErrorText(DWORD code) {
  return SystemMessage(code) + " (system error " + std::to_string(code) + ")";
}

// The environment block of this process with `extra` set: built by setting
// the names here for the moment of the start, which the child inherits.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& extra) {
    for (const auto& [name, value] : extra) {
      const std::wstring wname = ToWide(name);
      // With no buffer, the call returns the length including the terminator, or 0 when the name
      // is not set; then `before` stays empty and the destructor removes the name again.
      const DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
      std::optional<std::wstring> before;
      if (n > 0) {
        std::wstring old(n, L'\0');
        const DWORD got = GetEnvironmentVariableW(wname.c_str(), old.data(), n);
        old.resize(got);
        before = old;
      }
      saved_.emplace_back(wname, before);
      SetEnvironmentVariableW(wname.c_str(), ToWide(value).c_str());
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, before] : saved_) {
      SetEnvironmentVariableW(name.c_str(), before ? before->c_str() : nullptr);
    }
  }

 private:
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> saved_;
};

}  // namespace

ChildProcess::ChildProcess(const std::string& exe, const std::vector<std::string>& arguments,
                           const std::vector<std::pair<std::string, std::string>>& extra_environment) {
  const std::wstring path = ToWide(exe);
  std::wstring command = QuotedArgument(path);
  // Each argument is quoted on its own, so the child's runtime splits the line back into the same
  // list.
  for (const auto& a : arguments) command += L" " + QuotedArgument(ToWide(a));
  ScopedEnvironment environment(extra_environment);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // A null environment makes the child inherit this process's block, which holds the extra
  // variables until `environment` is destroyed at the end of the constructor; command.data() is
  // writable, as CreateProcessW requires.
  if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    throw QxError("Start of " + exe + " failed: " + ErrorText(GetLastError()));
  }
  // The thread handle is never used, so it is closed at once.
  CloseHandle(info.hThread);
  process_ = info.hProcess;
}

ChildProcess::~ChildProcess() {
  if (process_ != nullptr) CloseHandle(static_cast<HANDLE>(process_));
}

std::optional<int> ChildProcess::ExitCode() {
  if (exit_code_ || process_ == nullptr) return exit_code_;
  if (WaitForSingleObject(static_cast<HANDLE>(process_), 0) == WAIT_OBJECT_0) {
    DWORD code = 0;
    // A code that cannot be read is recorded as -1.
    exit_code_ = GetExitCodeProcess(static_cast<HANDLE>(process_), &code) ? static_cast<int>(code) : -1;
  }
  return exit_code_;
}

void ChildProcess::Kill() noexcept {
  if (exit_code_ || process_ == nullptr) return;
  TerminateProcess(static_cast<HANDLE>(process_), 1);
  // Until it has gone, its executable cannot be replaced.
  WaitForSingleObject(static_cast<HANDLE>(process_), INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(static_cast<HANDLE>(process_), &code);
  exit_code_ = static_cast<int>(code);
}

}  // namespace qx::platform
