#pragma once
// The Win32 side of the dialogs a command opens: standard message boxes,
// the placed ones with their top-left corner at the dialog anchor the owner
// supplies (also while the main window is hidden in the tray).
#include <windows.h>

#include <functional>

#include "core/dialog_port.h"

namespace qx::win32ui {

class Win32Dialogs : public DialogPort {
 public:
  Win32Dialogs(std::function<HWND()> owner, std::function<POINT()> anchor);

  void ShowMessagePos(const std::string& text) override;
  ModalResult MessageDlgPos(const std::string& text, MsgType type, MsgButtons buttons) override;
  void ShowMessage(const std::string& text) override;
  ModalResult ShowSelfClosingMessage(const std::string& text, MsgType type, MsgButtons buttons,
                                     std::chrono::milliseconds timeout) override;
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& initial) override;
  void ShowError(const std::string& text) override;

  // While suppressed (the session ends) no box opens: a message returns at
  // once, a question with no answer (neither Yes nor OK), an input box as
  // cancelled.
  void SetSuppressed(bool suppressed) { suppressed_ = suppressed; }
  bool Suppressed() const { return suppressed_; }

  // The MessageBoxW style of a type and a set of buttons; a set the
  // standard box cannot show falls back to the nearest one that holds them.
  static UINT StyleFor(MsgType type, MsgButtons buttons);
  static ModalResult ResultFor(int button);

 private:
  std::function<HWND()> owner_;
  std::function<POINT()> anchor_;
  bool suppressed_ = false;
};

// The title of every box, as the application's own.
inline constexpr const char* kBoxTitle = "QX Updater";

}  // namespace qx::win32ui
