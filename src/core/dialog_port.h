#pragma once
// The dialogs a command may open. The Qt windows implement them; tests use a
// recorder that answers from a script and keeps every text it was shown.
// Texts may hold '\r', which the boxes show as a line break.
#include <chrono>
#include <optional>
#include <string>

namespace qx {

enum class MsgType { Warning, Error, Information, Confirmation, Custom };

// A set of buttons, combined with |.
enum MsgButton : unsigned { kYes = 1u, kNo = 2u, kOk = 4u, kCancel = 8u };
using MsgButtons = unsigned;

enum class ModalResult { None, Ok, Cancel, Yes, No };

class DialogPort {
 public:
  virtual ~DialogPort() = default;

  // Plain message with OK, its top-left corner at the dialog anchor.
  virtual void ShowMessagePos(const std::string& text) = 0;
  // Message box with a type and buttons at the dialog anchor.
  virtual ModalResult MessageDlgPos(const std::string& text, MsgType type, MsgButtons buttons) = 0;
  // Plain message with OK at the system's default placement.
  virtual void ShowMessage(const std::string& text) = 0;
  // Message box at the default placement that closes itself after `timeout`
  // unless dismissed first; closes only the box it opened.
  virtual ModalResult ShowSelfClosingMessage(const std::string& text, MsgType type,
                                             MsgButtons buttons,
                                             std::chrono::milliseconds timeout) = 0;
  // Input box with OK and Cancel; nullopt when cancelled.
  virtual std::optional<std::string> InputBox(const std::string& caption,
                                              const std::string& prompt,
                                              const std::string& initial) = 0;
  // The error box that reports an error escaping a handler.
  virtual void ShowError(const std::string& text) = 0;
};

}  // namespace qx
