/*
 * Implements DialogPort with standard message boxes and an input box, each owned by the window the
 * owner callback returns at the moment of the call. The Pos variants also pass the anchor
 * callback's point, and the self-closing box passes its timeout. Every method checks suppressed_
 * first and, while it is set, returns without opening anything.
 */
#include "win32ui/win32_dialogs.h"

#include <utility>

#include "win32ui/input_box.h"
#include "win32ui/message_box.h"

namespace qx::win32ui {

Win32Dialogs::Win32Dialogs(std::function<HWND()> owner, std::function<POINT()> anchor)
    : owner_(std::move(owner)), anchor_(std::move(anchor)) {}

// Any Yes or No picks a Yes/No box. For example, kYes|kCancel gives MB_YESNOCANCEL (adding No),
// kOk|kCancel gives MB_OKCANCEL, and an empty set or kCancel alone gives MB_OK.
UINT Win32Dialogs::StyleFor(MsgType type, MsgButtons buttons) {
  UINT style = 0;
  const bool yes = buttons & kYes, no = buttons & kNo, ok = buttons & kOk,
             cancel = buttons & kCancel;
  if ((yes || no) && cancel) {
    style = MB_YESNOCANCEL;
  } else if (yes || no) {
    style = MB_YESNO;
  } else if (ok && cancel) {
    style = MB_OKCANCEL;
  } else {
    style = MB_OK;
  }
  switch (type) {
    case MsgType::Warning: style |= MB_ICONWARNING; break;
    case MsgType::Error: style |= MB_ICONERROR; break;
    case MsgType::Information: style |= MB_ICONINFORMATION; break;
    case MsgType::Confirmation: style |= MB_ICONQUESTION; break;
    case MsgType::Custom: break;
  }
  // Boxes come up in front even when the window is hidden in the tray.
  return style | MB_SETFOREGROUND;
}

// Any other ID maps to None, so callers treat it as no answer.
ModalResult Win32Dialogs::ResultFor(int button) {
  switch (button) {
    case IDYES: return ModalResult::Yes;
    case IDNO: return ModalResult::No;
    case IDOK: return ModalResult::Ok;
    case IDCANCEL: return ModalResult::Cancel;
    default: return ModalResult::None;
  }
}

void Win32Dialogs::ShowMessagePos(const std::string& text) {
  if (suppressed_) return;
  // A plain message, but placed at the anchor, unlike ShowMessage below.
  RunMessageBox({owner_(), text, kBoxTitle, StyleFor(MsgType::Custom, kOk), anchor_(), {}});
}

ModalResult Win32Dialogs::MessageDlgPos(const std::string& text, MsgType type,
                                        MsgButtons buttons) {
  if (suppressed_) return ModalResult::None;
  return ResultFor(
      RunMessageBox({owner_(), text, kBoxTitle, StyleFor(type, buttons), anchor_(), {}}).button);
}

void Win32Dialogs::ShowMessage(const std::string& text) {
  if (suppressed_) return;
  RunMessageBox({owner_(), text, kBoxTitle, StyleFor(MsgType::Custom, kOk), {}, {}});
}

ModalResult Win32Dialogs::ShowSelfClosingMessage(const std::string& text, MsgType type,
                                                 MsgButtons buttons,
                                                 std::chrono::milliseconds timeout) {
  if (suppressed_) return ModalResult::None;
  const BoxAnswer answer =
      RunMessageBox({owner_(), text, kBoxTitle, StyleFor(type, buttons), {}, timeout});
  // A box the timer closed counts as no answer, whatever button value comes back with it.
  return answer.closed_by_timer ? ModalResult::None : ResultFor(answer.button);
}

std::optional<std::string> Win32Dialogs::InputBox(const std::string& caption,
                                                  const std::string& prompt,
                                                  const std::string& initial) {
  if (suppressed_) return std::nullopt;
  return RunInputBox({owner_(), caption, prompt, initial});
}

void Win32Dialogs::ShowError(const std::string& text) {
  if (suppressed_) return;
  RunMessageBox({owner_(), text, kBoxTitle, StyleFor(MsgType::Error, kOk), {}, {}});
}

}  // namespace qx::win32ui
