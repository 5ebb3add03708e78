#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/shell.h"

extern char** environ;

namespace qx::platform {
namespace {

// Runs `command target` detached: a shell puts it in the background and
// ends at once, so the program is nobody's child here and never a zombie.
// Standard streams go to /dev/null; failures are not reported.
void StartDetached(const char* command, const std::string& target) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The target is an argument of the shell, never part of its script.
  const std::string script = std::string(command) + " \"$1\" &";
  const char* argv[] = {"/bin/sh", "-c", script.c_str(), "sh", target.c_str(), nullptr};
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return;
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

void ShellOpen(const std::string& path_or_url, OwnerWindow, const std::string&) {
  StartDetached("xdg-open", path_or_url);  // takes no "--"
}

void ShellPrint(const std::string& path, OwnerWindow) { StartDetached("lp --", path); }

}  // namespace qx::platform
