/*
 * Records what the command shows, so tests can check it. Each dialog method passes a Shown entry
 * to Record, which stamps it with the current progress-bar value. Questions take their replies
 * from the front of the scripted queues and fall back to a default once the script is used up. The
 * panel, banner, notes and tray calls only store state.
 */
#include "support/recording_window.h"

#include <utility>

namespace qx::test {

std::vector<std::string> RecordingWindow::Texts() const {
  std::vector<std::string> out;
  for (const auto& s : shown) out.push_back(s.text);
  return out;
}

ModalResult RecordingWindow::NextAnswer(ModalResult fallback) {
  // With an empty script, MessageDlgPos gets No and the self-closing box gets Ok.
  if (answers.empty()) return fallback;
  const ModalResult r = answers.front();
  answers.pop_front();
  return r;
}

void RecordingWindow::ShowMessagePos(const std::string& text) {
  // Boxes that show text only are recorded as Custom with an OK button.
  Record({"ShowMessagePos", text, MsgType::Custom, kOk});
}

ModalResult RecordingWindow::MessageDlgPos(const std::string& text, MsgType type, MsgButtons buttons) {
  Record({"MessageDlgPos", text, type, buttons});
  return NextAnswer(ModalResult::No);
}

void RecordingWindow::ShowMessage(const std::string& text) {
  Record({"ShowMessage", text, MsgType::Custom, kOk});
}

ModalResult RecordingWindow::ShowSelfClosingMessage(const std::string& text, MsgType type,
                                                    MsgButtons buttons,
                                                    std::chrono::milliseconds timeout) {
  Record({"SelfClosing", text, type, buttons});
  last_self_closing_timeout = timeout;
  return NextAnswer(ModalResult::Ok);
}

std::optional<std::string> RecordingWindow::InputBox(const std::string& caption,
                                                     const std::string& prompt,
                                                     const std::string& /*initial*/) {
  // The caption and prompt are joined with '|'; the initial text is ignored.
  Record({"InputBox", caption + "|" + prompt, MsgType::Custom, kOk | kCancel});
  // With no input left, the result is nullopt, which reads as Cancel.
  if (inputs.empty()) return std::nullopt;
  auto r = inputs.front();
  inputs.pop_front();
  return r;
}

void RecordingWindow::ShowError(const std::string& text) {
  Record({"Error", text, MsgType::Error, kOk});
}

void RecordingWindow::SetMessagePanel(const std::string& text) {
  message_panel_history.push_back(text);
}

std::string RecordingWindow::MessagePanel() const {
  return message_panel_history.empty() ? std::string() : message_panel_history.back();
}

void RecordingWindow::SetBanner(const std::string& caption, Rgb colour) {
  banner_caption = caption;
  banner_colour = colour;
}

void RecordingWindow::ShowNotes(const std::vector<std::string>& lines) {
  notes = lines;
  notes_visible = true;
}

void RecordingWindow::HideToTray() {
  ++hide_to_tray_calls;
  minimised = true;
}

void RecordingWindow::Record(Shown box) {
  // If SetProgress was never called, the entry gets 0. After SetProgress(40) and then
  // SetProgress(75), a box records 75.
  box.progress = progress_history.empty() ? 0 : progress_history.back();
  shown.push_back(std::move(box));
}

}  // namespace qx::test
