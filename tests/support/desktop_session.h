#pragma once
// A desktop for the end-to-end tests of the real executable: a virtual X
// display (Xvfb) with a tray host (trayer), a session bus and an
// accessibility bus, so that a test can read what the program shows the
// way a screen reader does and work it with real pointer and key events.
// The reading and the clicking are tests/e2e/qx_screen.py's (AT-SPI and
// xdotool); this class runs it with the session's environment.
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace qx::test {

// One element on the screen, as qx_screen.py reports it.
struct ScreenElement {
  int depth = 0;
  std::string role;  // "push button", "label", "alert", "text", ...
  std::string name;  // a line end in it reads "\n"
  int x = 0, y = 0, width = 0, height = 0;
  bool showing = false;
  std::string text;  // a text element's content
};

class DesktopSession {
 public:
  DesktopSession();
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  const std::string& display() const { return display_->name(); }
  // What a program started on this desktop needs in its environment.
  std::map<std::string, std::string> Env() const;

  // Runs a shell command with the session's environment: its output, or
  // its exit status.
  std::string Capture(const std::string& command) const;
  int Status(const std::string& command) const;

  // What the program with that process id shows now (all its elements).
  std::vector<ScreenElement> Screen(int pid) const;
  // The first showing element with that role and name, within `timeout`.
  std::optional<ScreenElement> WaitFor(int pid, const std::string& role, const std::string& name,
                                       std::chrono::seconds timeout) const;
  // Clicks the element's centre (left or right button); false when it did
  // not show within `timeout`.
  bool Click(int pid, const std::string& role, const std::string& name,
             std::chrono::seconds timeout, bool right_button = false) const;
  // Double-clicks the tray icon whose window is named `window_name`.
  bool DoubleClickTrayIcon(const std::string& window_name) const;
  // Types text into the focused element, as key presses.
  void Type(const std::string& text) const;
  // Whether a top-level window whose title starts with `title` is on screen.
  bool WindowShown(const std::string& title) const;

 private:
  void Start();
  void Shutdown();
  static std::string Quote(const std::string& text);
  std::string ScreenTool() const;

  std::unique_ptr<VirtualDisplay> display_;
  TempDir dir_;
  std::string bus_address_;
  std::unique_ptr<Process> bus_;
  std::unique_ptr<Process> a11y_launcher_;
  std::unique_ptr<Process> tray_;
};

}  // namespace qx::test
