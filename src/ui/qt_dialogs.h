#pragma once
// The Qt side of the dialogs a command opens. Placed boxes open with their
// top-left corner at the dialog anchor the owner supplies (computed from the
// main window's position, also while it is hidden in the tray).
#include <QPoint>
#include <QString>
#include <functional>

#include "core/dialog_port.h"

class QWidget;

namespace qx::ui {

class QtDialogs : public DialogPort {
 public:
  QtDialogs(QWidget* owner, std::function<QPoint()> anchor);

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

  // The message boxes show '\r' as a line break.
  static QString DisplayText(const std::string& text);

 private:
  QWidget* owner_;
  std::function<QPoint()> anchor_;
  bool suppressed_ = false;
};

// The title of every box, as the application's own.
inline constexpr const char* kBoxTitle = "QX Updater";

}  // namespace qx::ui
