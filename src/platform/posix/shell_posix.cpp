#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "platform/shell.h"

extern char** environ;

namespace qx::platform {
namespace {

using namespace std::chrono_literals;

// How long a started program is watched for an error. An opener that fails
// (no viewer for the type) does so within a moment; one that succeeded may
// keep running for as long as its viewer is open, so this is no time-out of
// the program but only of our watching. lp hands the job over and ends.
constexpr auto kOpenWatch = 3000ms;
constexpr auto kPrintWatch = 15000ms;
constexpr auto kWatchStep = 20ms;
constexpr std::size_t kReasonLimit = 600;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string_view rest(path);
  while (true) {
    const std::size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    if (dir.empty()) dir = ".";
    if (::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

// An unlinked temporary file, numbered 10 or above so that placing it as
// the child's descriptor 3 or 4 never overwrites the other one.
int AnonymousFile() {
  const char* tmp = std::getenv("TMPDIR");
  std::string name = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/qx_shell_XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  ::unlink(name.c_str());
  const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
  ::close(fd);
  return high;
}

std::string ReadAll(int fd) {
  std::string out;
  char buf[512];
  off_t at = 0;
  while (true) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
  return out;
}

std::string Trimmed(std::string text) {
  const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  text.erase(0, start);
  if (text.size() > kReasonLimit) text = text.substr(0, kReasonLimit) + "...";
  return text;
}

// Runs `command target` detached: a shell starts it in the background and
// ends at once, so the program is nobody's child here and never a zombie.
// The program's error stream and its exit code go to two unlinked files;
// the exit code is waited for up to `watch`.
ShellOutcome StartWatched(const std::string& program, const std::string& command,
                          const std::string& target, std::chrono::milliseconds watch,
                          const ShellWaitStep& wait_step) {
  if (!OnPath(program)) {
    return {false, "No program to do this is installed (" + program + " was not found)."};
  }
  const int err_fd = AnonymousFile();
  const int rc_fd = AnonymousFile();
  if (err_fd < 0 || rc_fd < 0) {
    if (err_fd >= 0) ::close(err_fd);
    if (rc_fd >= 0) ::close(rc_fd);
    return {false, "No temporary file could be made to watch " + program + "."};
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 3);
  posix_spawn_file_actions_adddup2(&actions, rc_fd, 4);
  // The target is an argument of the shell, never part of its script.
  const std::string script =
      "{ " + command + " \"$1\" 2>&3 3>&- 4>&-; echo \"$?\" >&4; } &";
  const char* argv[] = {"/bin/sh", "-c", script.c_str(), "sh", target.c_str(), nullptr};
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ::close(err_fd);
    ::close(rc_fd);
    return {false, "The shell could not be started to run " + program + "."};
  }
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }

  ShellOutcome outcome;
  const auto end = std::chrono::steady_clock::now() + watch;
  while (std::chrono::steady_clock::now() < end) {
    const std::string code = ReadAll(rc_fd);
    if (!code.empty() && code.back() == '\n') {
      const int exit_code = std::atoi(code.c_str());
      if (exit_code != 0) {
        outcome.started = false;
        outcome.reason = Trimmed(ReadAll(err_fd));
        if (outcome.reason.empty()) {
          outcome.reason = program + " ended with code " + std::to_string(exit_code) + ".";
        }
      }
      break;
    }
    if (wait_step) wait_step();
    std::this_thread::sleep_for(kWatchStep);
  }
  ::close(err_fd);
  ::close(rc_fd);
  return outcome;
}

bool IsLocalPath(const std::string& target) { return !target.empty() && target.front() == '/'; }

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

ShellOutcome ShellOpen(const std::string& path_or_url, OwnerWindow, const std::string&,
                       const ShellWaitStep& wait_step) {
  if (IsLocalPath(path_or_url) && !Exists(path_or_url)) return {false, "The file was not found."};
  return StartWatched("xdg-open", "xdg-open", path_or_url, kOpenWatch, wait_step);  // no "--"
}

ShellOutcome ShellPrint(const std::string& path, OwnerWindow, const ShellWaitStep& wait_step) {
  if (IsLocalPath(path) && !Exists(path)) return {false, "The file was not found."};
  return StartWatched("lp", "lp --", path, kPrintWatch, wait_step);
}

}  // namespace qx::platform
