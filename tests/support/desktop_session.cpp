/*
 * Starts a throwaway desktop for end-to-end tests and tears it down: a virtual display, a session
 * D-Bus daemon listening on a socket in a temporary folder, the accessibility bus launcher and a
 * tray host, each a child process. Start brings them up in that order and waits for the bus socket
 * and then the tray's panel window, throwing if either never appears; the constructor then calls
 * Shutdown so a partial start is undone. Every later command runs under env with Env()'s
 * variables, so shell commands and the screen tool reach this display and bus. Screen parses the
 * tool's tab-separated output, and WaitFor and Click poll it until an element shows.
 */
#include "support/desktop_session.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace qx::test {

namespace fs = std::filesystem;
using std::chrono::seconds;

namespace {

// The processes whose parent is `pid` (from /proc).
std::vector<pid_t> ChildrenOf(pid_t pid) {
  // Lists the direct children of pid by scanning /proc; a process that ends during the scan is
  // simply skipped.
  std::vector<pid_t> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Only all-digit entries under /proc are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // The process may have ended between listing and reading, leaving no stat line.
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: the name may hold blanks, so read after ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == pid) children.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return children;
}

// Ends a helper process and what it started (the accessibility bus
// launcher's own bus daemon), politely first.
void Stop(std::unique_ptr<Process>& p) {
  if (!p) return;
  // Children are collected before the kill because once their parent ends they get a new parent
  // and can no longer be found by ppid.
  const std::vector<pid_t> children = p->Running() ? ChildrenOf(p->pid()) : std::vector<pid_t>{};
  p->Kill(SIGTERM);
  // A helper that ignores SIGTERM for 5 seconds is killed outright.
  if (!p->WaitExit(seconds(5))) p->Kill(SIGKILL);
  // The children only get SIGTERM and are not waited for.
  for (pid_t child : children) ::kill(child, SIGTERM);
  p.reset();
}

// A helper program whose output goes nowhere: a process it leaves behind
// must not hold the test runner's output pipe open.
std::vector<std::string> Quietly(const std::string& command) {
  // exec replaces the shell, so the Process pid is the helper itself and Kill reaches it rather
  // than a leftover sh.
  return {"/bin/sh", "-c", "exec " + command + " >/dev/null 2>&1 </dev/null"};
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::string::size_type start = 0;
  while (true) {
    const auto tab = line.find('\t', start);
    // Every tab ends a field, so "a\t\tb" gives three fields with an empty middle one, and a line
    // with no tab gives one field.
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

// atoi yields 0 for text that is not a number instead of throwing.
int ToInt(const std::string& text) { return std::atoi(text.c_str()); }

}  // namespace

DesktopSession::DesktopSession() {
  try {
    Start();
  } catch (...) {
    // Shutdown copes with a partial start: Stop returns at once on a helper that was never
    // created.
    Shutdown();
    throw;
  }
}

void DesktopSession::Start() {
  display_ = std::make_unique<VirtualDisplay>();
  // The daemon creates this socket file once it listens, which the wait below checks for.
  bus_address_ = "unix:path=" + dir_.file("bus");
  bus_ = std::make_unique<Process>(
      Quietly("dbus-daemon --session --nofork --nopidfile --address=" + bus_address_));
  if (!Eventually([&] { return fs::exists(dir_.file("bus")); }, seconds(10))) {
    throw std::runtime_error("the session bus did not start");
  }
  // The accessibility bus: programs find it through the session bus.
  a11y_launcher_ = std::make_unique<Process>(
      Quietly("/usr/libexec/at-spi-bus-launcher --launch-immediately"), Env());
  tray_ = std::make_unique<Process>(
      Quietly("trayer --edge bottom --align right --widthtype request --height 24 "
              "--SetDockType true"),
      Env());
  // The tray host counts as ready once a window named exactly "panel" exists on this display.
  if (!Eventually([&] { return Status("xdotool search --name '^panel$' >/dev/null") == 0; },
                  seconds(10))) {
    throw std::runtime_error("the tray host did not start");
  }
}

DesktopSession::~DesktopSession() { Shutdown(); }

void DesktopSession::Shutdown() {
  // Reverse of the start order, with the display last because the helpers are connected to it.
  Stop(tray_);
  Stop(a11y_launcher_);
  Stop(bus_);
  display_.reset();
}

std::map<std::string, std::string> DesktopSession::Env() const {
  return {{"DISPLAY", display()},
          {"DBUS_SESSION_BUS_ADDRESS", bus_address_},
          {"QT_QPA_PLATFORM", "xcb"},
          {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}};
}

// Wraps the text in single quotes and turns each quote into '\'' (close, escaped quote, reopen):
// it's becomes 'it'\''s'.
std::string DesktopSession::Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string DesktopSession::ScreenTool() const {
  return "/usr/bin/python3 " + Quote(QX_SCREEN_TOOL);
}

std::string DesktopSession::Capture(const std::string& command) const {
  std::string prefix = "env";
  // env sets the variables for the command alone, leaving this process's environment as it is;
  // stderr is discarded.
  for (const auto& [k, v] : Env()) prefix += " " + k + "=" + Quote(v);
  return test::Capture(prefix + " sh -c " + Quote(command) + " 2>/dev/null");
}

int DesktopSession::Status(const std::string& command) const {
  std::string prefix = "env";
  for (const auto& [k, v] : Env()) prefix += " " + k + "=" + Quote(v);
  const int st = std::system((prefix + " sh -c " + Quote(command) + " >/dev/null 2>&1").c_str());
  // -1 when the shell did not exit normally, e.g. it was killed by a signal.
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::vector<ScreenElement> DesktopSession::Screen(int pid) const {
  std::vector<ScreenElement> elements;
  std::istringstream lines(Capture(ScreenTool() + " tree " + std::to_string(pid)));
  std::string line;
  while (std::getline(lines, line)) {
    const auto f = SplitTabs(line);
    // Lines with fewer than nine fields are skipped; extra fields are ignored.
    if (f.size() < 9) continue;
    ScreenElement e;
    e.depth = ToInt(f[0]);
    e.role = f[1];
    e.name = f[2];
    e.x = ToInt(f[3]);
    e.y = ToInt(f[4]);
    e.width = ToInt(f[5]);
    e.height = ToInt(f[6]);
    // Only the letter "v" marks an element as showing.
    e.showing = f[7] == "v";
    e.text = f[8];
    elements.push_back(std::move(e));
  }
  return elements;
}

std::optional<ScreenElement> DesktopSession::WaitFor(int pid, const std::string& role,
                                                     const std::string& name,
                                                     std::chrono::seconds timeout) const {
  std::optional<ScreenElement> found;
  Eventually(
      [&] {
        for (const auto& e : Screen(pid)) {
          // Zero-width elements are passed over because there is nothing to click; the first match
          // in tree order wins.
          if (e.showing && e.role == role && e.name == name && e.width > 0) {
            found = e;
            return true;
          }
        }
        return false;
      },
      timeout);
  // Stays empty when no match appeared before the timeout.
  return found;
}

bool DesktopSession::Click(int pid, const std::string& role, const std::string& name,
                           std::chrono::seconds timeout, bool right_button) const {
  const auto e = WaitFor(pid, role, name, timeout);
  if (!e) return false;
  // Integer centre: x=100, width=81 gives 140.
  const int x = e->x + e->width / 2;
  const int y = e->y + e->height / 2;
  // xdotool button 3 is the right button, 1 the left.
  return Status("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click " +
                (right_button ? "3" : "1")) == 0;
}

bool DesktopSession::DoubleClickTrayIcon(const std::string& window_name) const {
  return Status(ScreenTool() + " tray-click " + Quote(window_name) + " --double") == 0;
}

void DesktopSession::Type(const std::string& text) const {
  // The exit status is ignored; keys go 40 ms apart.
  Status("xdotool type --delay 40 " + Quote(text));
}

bool DesktopSession::WindowShown(const std::string& title) const {
  std::string pattern = "^";
  for (char c : title) {
    // Regex characters are escaped so the title matches literally, and the leading ^ makes it a
    // prefix match: "Setup (1)" becomes ^Setup \(1\).
    if (std::string(".[]()*+?^$|\\{}").find(c) != std::string::npos) pattern += '\\';
    pattern += c;
  }
  return Status("xdotool search --onlyvisible --name " + Quote(pattern)) == 0;
}

}  // namespace qx::test
