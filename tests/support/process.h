#pragma once
// Child processes for tests that run real programs.
#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <map>
#include <optional>
#include <string>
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
  void Kill(int sig);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Runs a command line through /bin/sh and returns its standard output.
std::string Capture(const std::string& command);

// Polls `pred` every 50 ms until it holds or `timeout` passes.
template <typename Pred>
bool Eventually(Pred pred, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    struct timespec ts{0, 50 * 1000 * 1000};
    nanosleep(&ts, nullptr);
  }
  return pred();
}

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

}  // namespace qx::test
