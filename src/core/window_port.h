#pragma once
// What a command may do to the main window, besides opening dialogs.
#include <cstdint>
#include <string>
#include <vector>

#include "core/dialog_port.h"

namespace qx {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

class WindowPort : public DialogPort {
 public:
  // Status bar panels.
  virtual void SetMessagePanel(const std::string& text) = 0;
  virtual std::string MessagePanel() const = 0;
  virtual void SetConnectionPanel(const std::string& text) = 0;

  // Progress bar: position 0..100 and its hint text.
  virtual void SetProgress(int percent) = 0;
  virtual void SetProgressHint(const std::string& text) = 0;

  // Version banner: caption of the top panel and colour of window and panel.
  virtual void SetBanner(const std::string& caption, Rgb colour) = 0;

  // Notes memo: replace its lines and make it visible.
  virtual void ShowNotes(const std::vector<std::string>& lines) = 0;

  virtual void ShowTrayNotice(const std::string& text) = 0;
  virtual void HideToTray() = 0;
  virtual bool IsMinimised() const = 0;

  // Window opacity 0..255, for the fade after a complete unpack.
  virtual void SetOpacity(int alpha) = 0;
  // Let the window repaint and pause for the fade's steps.
  virtual void Pause(int milliseconds) = 0;
  // Called often while a transfer or an extraction blocks the command, so
  // the window keeps painting; input stays with the running command.
  virtual void KeepAlive() {}
  // True once the session ends (log-off, shut-down, SIGTERM), as KeepAlive
  // may find: a running transfer then stops instead of being waited for.
  virtual bool SessionEnding() const { return false; }
};

}  // namespace qx
