#pragma once
// A program started beside this one and watched: whether it is still
// running, and ending it when it must not run on.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qx::platform {

class ChildProcess {
 public:
  // Starts `exe` with `arguments` after the program name, in this process's
  // environment plus `extra_environment` (name, value). Raises QxError with
  // the system's reason (for example "Exec format error") when the program
  // cannot be started.
  ChildProcess(const std::string& exe, const std::vector<std::string>& arguments,
               const std::vector<std::pair<std::string, std::string>>& extra_environment);
  // A program still running is left running.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Its exit status once it has ended, without waiting; nothing while it runs.
  std::optional<int> ExitCode();
  // Ends it at once and waits until it has gone.
  void Kill() noexcept;

 private:
#ifdef _WIN32
  void* process_ = nullptr;  // HANDLE
#else
  int pid_ = -1;
#endif
  std::optional<int> exit_code_;
};

}  // namespace qx::platform
