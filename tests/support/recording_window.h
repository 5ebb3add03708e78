#pragma once
// A WindowPort for headless tests: it answers each dialog from a script and
// keeps, in order, every text the command showed and every window change.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/window_port.h"

namespace qx::test {

struct Shown {
  std::string kind;  // "ShowMessagePos", "MessageDlgPos", "ShowMessage", "SelfClosing", "InputBox", "Error"
  std::string text;
  MsgType type = MsgType::Custom;
  MsgButtons buttons = 0;
  int progress = 0;  // where the progress bar stood while the box was up
};

class RecordingWindow : public WindowPort {
 public:
  // Answers, in order, to MessageDlgPos / ShowSelfClosingMessage questions.
  std::deque<ModalResult> answers;
  // Answers to InputBox; nullopt stands for Cancel.
  std::deque<std::optional<std::string>> inputs;

  std::vector<Shown> shown;
  std::vector<std::string> message_panel_history;
  std::vector<std::string> tray_notices;
  std::vector<int> progress_history;
  std::vector<int> opacity_history;
  std::string connection_panel;
  std::string progress_hint;
  std::string banner_caption;
  Rgb banner_colour{};
  std::vector<std::string> notes;
  bool notes_visible = false;
  bool minimised = false;
  int hide_to_tray_calls = 0;

  // Texts of every dialog, in order.
  std::vector<std::string> Texts() const;

  void ShowMessagePos(const std::string& text) override;
  ModalResult MessageDlgPos(const std::string& text, MsgType type, MsgButtons buttons) override;
  void ShowMessage(const std::string& text) override;
  ModalResult ShowSelfClosingMessage(const std::string& text, MsgType type, MsgButtons buttons,
                                     std::chrono::milliseconds timeout) override;
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& initial) override;
  void ShowError(const std::string& text) override;

  void SetMessagePanel(const std::string& text) override;
  std::string MessagePanel() const override;
  void SetConnectionPanel(const std::string& text) override { connection_panel = text; }
  void SetProgress(int percent) override { progress_history.push_back(percent); }
  void SetProgressHint(const std::string& text) override { progress_hint = text; }
  void SetBanner(const std::string& caption, Rgb colour) override;
  void ShowNotes(const std::vector<std::string>& lines) override;
  void ShowTrayNotice(const std::string& text) override { tray_notices.push_back(text); }
  void HideToTray() override;
  bool IsMinimised() const override { return minimised; }
  void SetOpacity(int alpha) override { opacity_history.push_back(alpha); }
  void Pause(int) override {}

  std::chrono::milliseconds last_self_closing_timeout{0};

 private:
  ModalResult NextAnswer(ModalResult fallback);
  void Record(Shown box);
};

}  // namespace qx::test
