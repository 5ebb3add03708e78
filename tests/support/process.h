#pragma once
// Child processes for tests that run real programs.
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qx::test {

class Process {
 public:
  // Starts `argv` with the current environment plus `env` (overriding).
  Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {});
  ~Process();  // kills a child still running
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  bool Running();
  // Exit status once ended within `timeout` (128+signal when killed).
  std::optional<int> WaitExit(std::chrono::milliseconds timeout);
  // On Windows the process is ended with the exit status 128+sig.
  void Kill(int sig);

 private:
  pid_t pid_ = -1;
#ifdef _WIN32
  void* handle_ = nullptr;
#endif
  std::optional<int> status_;
};

// Runs a command line through /bin/sh and returns its standard output.
// From a Windows suite that is the Linux machine's shell, so paths in the
// command are Linux paths (support/linux_program.h).
std::string Capture(const std::string& command);

// Polls `pred` every 50 ms until it holds or `timeout` passes.
template <typename Pred>
bool Eventually(Pred pred, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return pred();
}

#ifndef _WIN32
// A virtual X display for the end-to-end tests (Xvfb on a free number).
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  const std::string& name() const { return name_; }

 private:
  std::unique_ptr<Process> xvfb_;
  std::string name_;
};
#endif

}  // namespace qx::test
