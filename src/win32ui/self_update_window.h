#pragma once
// `webwiz` on Win32: a small window that opens with the self-update's first
// step, shows each step with its percentage, and stays up with what
// happened when the update did not end in a restart.
#include <windows.h>

#include <string>

#include "update/self_update_progress.h"
#include "win32ui/button_ctrl.h"
#include "win32ui/font.h"
#include "win32ui/simple_ctrls.h"

namespace qx::win32ui {

class SelfUpdateWindow : public SelfUpdateProgress {
 public:
  SelfUpdateWindow() = default;
  ~SelfUpdateWindow() override;
  SelfUpdateWindow(const SelfUpdateWindow&) = delete;
  SelfUpdateWindow& operator=(const SelfUpdateWindow&) = delete;

  void ShowStep(const std::string& step, int percent) override;
  // Waits for the operator to close the window.
  void ShowOutcome(const std::string& text) override;
  void KeepAlive() override;
  bool SessionEnding() const override { return ending_; }

  // The session ends: a transfer of the update stops.
  void EndSession() { ending_ = true; }

  std::string StepText() const { return hwnd_ != nullptr ? step_.Text() : std::string(); }
  int Percent() const { return percent_; }

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void EnsureWindow();

  HWND hwnd_ = nullptr;
  HWND progress_ = nullptr;
  Font font_{L"MS Sans Serif", 8};
  LabelCtrl step_;
  ButtonCtrl close_;
  int percent_ = 0;
  bool closed_ = false;
  bool ending_ = false;
};

}  // namespace qx::win32ui
