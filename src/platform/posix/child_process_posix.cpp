/*
 * Starts a program with posix_spawn, giving it the program path as argv[0] followed by the given
 * arguments. The child gets this process's environment, with the given entries replacing any of
 * the same name. ExitCode polls without blocking and keeps the first result it gets. Kill sends
 * SIGKILL and waits to reap the child, after which ExitCode returns the stored code.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/child_process.h"
#include "platform/qx_error.h"

extern char** environ;

namespace qx::platform {
namespace {

int StatusOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child ended by a signal reports 128 plus the signal number, as shells do: SIGKILL (9) gives
  // 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& exe, const std::vector<std::string>& arguments,
                           const std::vector<std::pair<std::string, std::string>>& extra_environment) {
  std::vector<std::string> argv_text{exe};
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers point into argv_text, which must stay alive and unchanged until the spawn.
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The extra names replace what this process has under the same names.
  std::vector<std::string> env_text;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const auto& [name, value] : extra_environment) {
      // Matches the name together with its "=", so "PATH" replaces "PATH=..." but not
      // "PATHEXT=...".
      if (entry.compare(0, name.size() + 1, name + "=") == 0) replaced = true;
    }
    if (!replaced) env_text.push_back(entry);
  }
  for (const auto& [name, value] : extra_environment) env_text.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  // posix_spawn reports a failed exec (a file that is not a program, one
  // without the execute right) as its own result.
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data());
  if (error != 0) throw QxError("Start of " + exe + " failed: " + std::strerror(error));
  pid_ = pid;
}

ChildProcess::~ChildProcess() = default;

std::optional<int> ChildProcess::ExitCode() {
  if (exit_code_ || pid_ < 0) return exit_code_;
  int status = 0;
  pid_t r;
  do {
    // WNOHANG returns 0 while the child still runs, which leaves the code unset.
    r = ::waitpid(pid_, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == pid_) {
    exit_code_ = StatusOf(status);
  } else if (r < 0) {
    exit_code_ = -1;  // not ours to watch any more (reaped elsewhere)
  }
  return exit_code_;
}

void ChildProcess::Kill() noexcept {
  if (exit_code_ || pid_ < 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, 0);
  } while (r < 0 && errno == EINTR);
  exit_code_ = r == pid_ ? StatusOf(status) : -1;
}

}  // namespace qx::platform
