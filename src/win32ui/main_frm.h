#pragma once
// The utility's main window on Win32: the version banner, the button
// column, the notes memo, the progress bar and the status bar (one table,
// main_layout.h); the tray icon with its menu; the start-up and four-hour
// timers. It is what the commands talk to (WindowPort), and it runs one
// command at a time (CommandGate), as the Qt window does on Linux.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "commands/main_commands.h"
#include "core/app_state.h"
#include "core/window_port.h"
#include "ui/command_gate.h"
#include "win32ui/banner_panel.h"
#include "win32ui/button_ctrl.h"
#include "win32ui/font.h"
#include "win32ui/gradient_bar.h"
#include "win32ui/main_layout.h"
#include "win32ui/memo_ctrl.h"
#include "win32ui/separator_ctrl.h"
#include "win32ui/status_bar_ctrl.h"
#include "win32ui/tray_icon.h"
#include "win32ui/win32_dialogs.h"

namespace qx::win32ui {

class Tmain_frm : public WindowPort {
 public:
  static constexpr UINT kStartupDelayMs = 750;
  static constexpr UINT kPeriodicCheckMs = 4 * 60 * 60 * 1000;
  static constexpr UINT kTrayMessage = WM_APP + 10;
  static constexpr UINT kPatchRightPress = WM_APP + 11;

  // Creation runs FormCreate (debug switch, caption, settings, system type,
  // self-update log), then starts both timers. `commands` outlive the window.
  Tmain_frm(AppState& state, std::vector<std::string> parameters, std::string own_exe_path,
            MainCommands& commands, HICON icon);
  ~Tmain_frm() override;
  Tmain_frm(const Tmain_frm&) = delete;
  Tmain_frm& operator=(const Tmain_frm&) = delete;

  HWND hwnd() const { return hwnd_; }
  // The settings dialog and the tutorial window, shown modally over `owner`.
  void SetSettingsDialog(std::function<void(HWND owner)> show) { show_settings_ = std::move(show); }
  void SetTutorialWindow(std::function<void(HWND owner)> show) { show_tutorial_ = std::move(show); }
  // What ends the message loop (a confirmed quit, the session's end).
  void SetProgramEnds(std::function<void()> ends) { program_ends_ = std::move(ends); }
  Win32Dialogs& dialogs() { return dialogs_; }
  const ui::CommandGate& gate() const { return gate_; }
  AppState& state() { return state_; }

  // The first show: the window's place, then visible.
  void Show();
  // Keys such as Tab and the buttons' Alt letters, before dispatch.
  bool PreTranslate(MSG* msg);

  // The screen point where placed message boxes open: Left + 75,
  // Top + Height div 2 of the window's outer frame, also while it is hidden.
  POINT DialogAnchor() const;
  // Where FormShow puts the window's outer frame on the primary screen.
  POINT LowerRightPlace() const;

  // For the window's tests: the controls by the table's ids.
  const Control* ControlById(int id) const;
  const StatusBarCtrl& stat() const { return stat_; }
  const GradientBar& pbar() const { return pbar_; }
  const BannerPanel& cur_pnl() const { return cur_pnl_; }
  const TrayIcon& mytray() const { return mytray_; }
  bool MinTimerOn() const { return min_timer_on_; }
  int Opacity() const { return opacity_; }

  // WindowPort: the dialogs open as the Win32Dialogs do.
  void ShowMessagePos(const std::string& text) override;
  ModalResult MessageDlgPos(const std::string& text, MsgType type, MsgButtons buttons) override;
  void ShowMessage(const std::string& text) override;
  ModalResult ShowSelfClosingMessage(const std::string& text, MsgType type, MsgButtons buttons,
                                     std::chrono::milliseconds timeout) override;
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& initial) override;
  void ShowError(const std::string& text) override;

  // WindowPort: the window itself.
  void SetMessagePanel(const std::string& text) override;
  std::string MessagePanel() const override;
  void SetConnectionPanel(const std::string& text) override;
  void SetProgress(int percent) override;
  void SetProgressHint(const std::string& text) override;
  void SetBanner(const std::string& caption, Rgb colour) override;
  void ShowNotes(const std::vector<std::string>& lines) override;
  void ShowTrayNotice(const std::string& text) override;
  void HideToTray() override;
  bool IsMinimised() const override;
  void SetOpacity(int alpha) override;
  void Pause(int milliseconds) override;
  void KeepAlive() override;
  bool SessionEnding() const override { return ending_; }

  // The vendor's release-history page (an http address).
  static std::string ReleaseHistoryAddress();

  // The session ends (log-off, shut-down): no question, no box; a running
  // command finishes without waiting for anyone, then the program ends.
  void EndSession();
  void RestoreFromTray();

  // Handlers, under the names the rest of the system uses.
  void Button1Click();       // HELP
  void Button2Click();       // Tutorial
  void rel_hist_butClick();  // release history
  void check_butClick();
  void patch_butClick();
  void patch_butMouseDown();  // right button only
  void setting_butClick();
  void print_butClick();
  void close_butClick();
  void min_timerTimer();
  void autotimerTimer();
  void mytrayDblClick();
  void Restore1Click();
  void CheckAll1Click();
  void Quit1Click();

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK PatchButtonProcedure(HWND hwnd, UINT message, WPARAM wparam,
                                               LPARAM lparam, UINT_PTR, DWORD_PTR owner);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void OnCommand(int id);
  void OnTrayEvent(UINT event);
  void ShowTrayMenu();

  void BuildControls();
  void BuildTray();
  void FormCreate();
  void FormShow();
  bool FormCloseQuery();
  void ShowFromTray();
  void SetWindowColour(COLORREF colour);
  HFONT FontFor(FontRole role) const;

  // A click or tray choice: ignored while another command runs.
  void RunCommand(const std::function<void()>& command);
  // A timer tick: held while another command runs.
  void RunTick(const std::string& source, const std::function<void()>& command);
  void ProgramEnds();

  AppState& state_;
  std::vector<std::string> parameters_;
  std::string own_exe_path_;
  MainCommands& commands_;
  HICON icon_;
  Win32Dialogs dialogs_;
  ui::CommandGate gate_;
  std::function<void(HWND)> show_settings_;
  std::function<void(HWND)> show_tutorial_;
  std::function<void()> program_ends_;

  HWND hwnd_ = nullptr;
  Font window_font_{L"MS Sans Serif", 8};
  Font banner_font_{L"Tahoma", 14, true};
  Font big_font_{L"Tahoma", 12, true};
  Font button_font_{L"Tahoma", 10, true};
  Font progress_font_{L"Verdana", 10};
  COLORREF window_colour_ = RGB(192, 220, 192);
  HBRUSH window_brush_ = nullptr;

  SeparatorCtrl separator_h_, separator_v_;
  BannerPanel cur_pnl_;
  ButtonCtrl Button1_, Button2_, rel_hist_but_, check_but_, patch_but_, setting_but_,
      print_but_, close_but_;
  MemoCtrl relnote_;
  GradientBar pbar_;
  StatusBarCtrl stat_;
  std::map<int, Control*> by_id_;
  std::string progress_hint_;

  TrayIcon mytray_;
  UINT taskbar_created_ = 0;
  bool min_timer_on_ = false;
  bool minimised_ = false;
  bool ending_ = false;
  int opacity_ = 255;
};

}  // namespace qx::win32ui
