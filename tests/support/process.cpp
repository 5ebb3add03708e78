#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <stdexcept>

extern char** environ;

namespace qx::test {

Process::Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e != nullptr; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq != nullptr) merged[std::string(*e, static_cast<std::size_t>(eq - *e))] = eq + 1;
  }
  for (const auto& [k, v] : env) merged[k] = v;
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : merged) env_strings.push_back(k + "=" + v);

  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env_strings) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  if (posix_spawnp(&pid_, args[0], nullptr, nullptr, args.data(), envp.data()) != 0) {
    throw std::runtime_error("cannot start " + argv[0]);
  }
}

Process::~Process() {
  if (Running()) {
    Kill(SIGKILL);
    WaitExit(std::chrono::seconds(5));
  }
}

bool Process::Running() {
  if (status_) return false;
  int st = 0;
  const pid_t r = waitpid(pid_, &st, WNOHANG);
  if (r == 0) return true;
  if (r == pid_) status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return false;
}

std::optional<int> Process::WaitExit(std::chrono::milliseconds timeout) {
  Eventually([&] { return !Running(); }, timeout);
  return status_;
}

void Process::Kill(int sig) {
  if (Running()) ::kill(pid_, sig);
}

std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

VirtualDisplay::VirtualDisplay() {
  // A display number of its own, well above the ones that Xvfb's
  // -displayfd hands out from 0 upwards: suites run side by side start
  // displays at the same time, and two servers racing for one number leave
  // one test talking to a screen that is gone (trayer: "cannot open
  // display"). A server that finds its number taken ends at once; then
  // another number is tried. The display counts as started only once a
  // client is served.
  std::random_device random;
  for (int attempt = 0; attempt < 20 && name_.empty(); ++attempt) {
    const int number = 300 + static_cast<int>(random() % 600);
    if (::access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0) continue;
    const std::string name = ":" + std::to_string(number);
    auto xvfb = std::make_unique<Process>(std::vector<std::string>{
        "/bin/sh", "-c",
        "exec Xvfb " + name + " -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 </dev/null"});
    const bool answers = Eventually(
        [&] {
          return !xvfb->Running() ||
                 std::system(("xdpyinfo -display " + name + " >/dev/null 2>&1").c_str()) == 0;
        },
        std::chrono::seconds(10));
    if (answers && xvfb->Running()) {
      xvfb_ = std::move(xvfb);
      name_ = name;
    }
  }
  if (name_.empty()) throw std::runtime_error("no virtual display could be started");
}

// Politely, so the server removes its lock file and socket.
VirtualDisplay::~VirtualDisplay() {
  if (!xvfb_ || !xvfb_->Running()) return;
  xvfb_->Kill(SIGTERM);
  xvfb_->WaitExit(std::chrono::seconds(5));
}

}  // namespace qx::test
