#pragma once
// The tutorial window on Win32: a panel the videos play in, and a footer
// with one button per video and "Close". Centred on the screen at every
// show; an error while playing shows in the error box.
#include <windows.h>

#include <string>

#include "core/app_state.h"
#include "core/dialog_port.h"
#include "win32ui/button_ctrl.h"
#include "win32ui/font.h"
#include "win32ui/video_player.h"

namespace qx::win32ui {

class Ttut_frm {
 public:
  static constexpr int kClientWidth = 714;
  static constexpr int kClientHeight = 811;
  static constexpr int kFooterHeight = 57;
  enum Id : int { kPlayback = 4001, kButton1, kButton2, kButton3, kExitBut };

  Ttut_frm(const SharedState& state, DialogPort& dialogs);
  ~Ttut_frm();
  Ttut_frm(const Ttut_frm&) = delete;
  Ttut_frm& operator=(const Ttut_frm&) = delete;

  void ShowModal(HWND owner);
  HWND hwnd() const { return hwnd_; }
  HWND playback() const { return playback_; }

  void Button1Click();  // "Loading the Updater"
  void Button2Click();  // "Checking for updates"
  void Button3Click();  // "Applying Updates"
  void exit_butClick();

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void PlayVideo(const std::string& file_name);

  const SharedState& state_;
  DialogPort& dialogs_;
  HWND hwnd_ = nullptr;
  HWND playback_ = nullptr;
  Font font_{L"Tahoma", 10, true};
  ButtonCtrl buttons_[4];
  VideoPlayer mp_;
  bool done_ = false;
};

}  // namespace qx::win32ui
