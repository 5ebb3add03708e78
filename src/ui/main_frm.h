#pragma once
// The utility's main window: the version banner, the button column, the
// notes memo, the progress bar and the status bar; the tray icon with its
// menu; the start-up and four-hour timers. It is what the commands talk to
// (WindowPort), and it runs one command at a time (CommandGate).
#include <QPoint>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/main_commands.h"
#include "core/app_state.h"
#include "core/window_port.h"
#include "platform/shell.h"
#include "ui/command_gate.h"
#include "ui/qt_dialogs.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QSystemTrayIcon;
class QTimer;

namespace qx::ui {

class GradientProgressBar;
class Tsetting_frm;
class Ttut_frm;

class Tmain_frm : public QWidget, public WindowPort {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 667;
  static constexpr int kClientHeight = 670;
  static constexpr int kStartupDelayMs = 750;
  static constexpr int kPeriodicCheckMs = 4 * 60 * 60 * 1000;

  // Creation runs FormCreate (debug switch, caption, settings, system type,
  // self-update log), then starts both timers. `commands` outlive the window.
  Tmain_frm(AppState& state, std::vector<std::string> parameters, std::string own_exe_path,
            MainCommands& commands, QWidget* parent = nullptr);
  ~Tmain_frm() override;

  void SetSettingsDialog(Tsetting_frm* dialog) { setting_frm_ = dialog; }
  void SetTutorialWindow(Ttut_frm* window) { tut_frm_ = window; }
  DialogPort& dialogs() { return dialogs_; }
  const CommandGate& gate() const { return gate_; }
  AppState& state() { return state_; }

  // The screen point where placed message boxes open: Left + 75,
  // Top + Height div 2 of the window's outer frame, also while it is hidden.
  QPoint DialogAnchor() const;
  // Where FormShow puts the window's outer frame on the primary screen.
  QPoint LowerRightPlace() const;

  QSystemTrayIcon* mytray() const { return mytray_; }
  QMenu* tray_menu() const { return tray_menu_; }
  GradientProgressBar* pbar() const { return pbar_; }
  QTimer* min_timer() const { return min_timer_; }
  QTimer* autotimer() const { return autotimer_; }
  QLabel* ModePanel() const { return mode_panel_; }
  QLabel* MessagePanelLabel() const { return message_panel_; }
  QLabel* ConnectionPanel() const { return connection_panel_; }

  // WindowPort: the dialogs open as the QtDialogs do.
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

  // The session ends (log-off, shut-down, SIGTERM): no question, no box;
  // a running command finishes without waiting for anyone (a transfer is
  // cut short), then the program ends.
  void EndSession();

 signals:
  // The close was confirmed or the session ends: the message loop ends.
  void ProgramEnds();

 public slots:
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

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool nativeEvent(const QByteArray& type, void* message, qintptr* result) override;

 private:
  void BuildControls();
  void BuildTray();
  void FormCreate();
  void FormShow();
  // True when the close may go ahead.
  bool FormCloseQuery();
  void PlaceAtLowerRight();
  void ShowFromTray();
  // Back at the lower right when the window manager put it elsewhere.
  void KeepInPlace();
  // Where the window and its frame are on the screen now.
  QRect OuterGeometry() const;
  void ApplyWindowColour(const QColor& colour);
  platform::OwnerWindow OwnerHandle();
  // An error box at the dialog anchor: what could not be opened or printed,
  // which file or address, and the shell's reason.
  void ReportShellFailure(const std::string& what, const std::string& target,
                          const platform::ShellOutcome& outcome);

  void DropDeferredInput();
  // A click or tray choice: ignored while another command runs.
  void RunCommand(const std::function<void()>& command);
  // A timer tick or a quit: held while another command runs.
  void RunTick(const std::string& source, const std::function<void()>& command);

  AppState& state_;
  std::vector<std::string> parameters_;
  std::string own_exe_path_;
  MainCommands& commands_;
  QtDialogs dialogs_;
  CommandGate gate_;
  Tsetting_frm* setting_frm_ = nullptr;
  Ttut_frm* tut_frm_ = nullptr;

  QLabel* cur_pnl_ = nullptr;
  QPushButton* Button1_ = nullptr;
  QPushButton* Button2_ = nullptr;
  QPushButton* rel_hist_but_ = nullptr;
  QPushButton* check_but_ = nullptr;
  QPushButton* patch_but_ = nullptr;
  QPushButton* setting_but_ = nullptr;
  QPushButton* print_but_ = nullptr;
  QPushButton* close_but_ = nullptr;
  QPlainTextEdit* relnote_ = nullptr;
  GradientProgressBar* pbar_ = nullptr;
  QStatusBar* stat_ = nullptr;
  QLabel* mode_panel_ = nullptr;
  QLabel* message_panel_ = nullptr;
  QLabel* connection_panel_ = nullptr;

  QSystemTrayIcon* mytray_ = nullptr;
  QMenu* tray_menu_ = nullptr;
  QTimer* min_timer_ = nullptr;
  QTimer* autotimer_ = nullptr;

  bool quit_requested_ = false;  // the close comes from "&Quit"
  bool ending_ = false;          // the session ends
  QSize placed_frame_size_;      // outer size the last placement used
  bool check_frame_ = false;     // look at the frame again at the next paint
  int replacements_left_ = 0;    // moves back to the lower right left for this show
};

}  // namespace qx::ui
