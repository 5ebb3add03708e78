#include "win32ui/main_frm.h"

#include <commctrl.h>

#include <algorithm>

#include "core/main_creation.h"
#include "platform/qx_error.h"
#include "platform/shell.h"
#include "platform/win32/utf16.h"
#include "ui/handler_guard.h"
#include "win32ui/message_pump.h"
#include "win32ui/window_class.h"

#ifndef QX_WEB_HOST
#define QX_WEB_HOST "www.vintaro.example"
#endif

namespace qx::win32ui {
namespace {

constexpr wchar_t kClass[] = L"Tmain_frm";
constexpr UINT_PTR kMinTimerId = 1;
constexpr UINT_PTR kAutoTimerId = 2;
constexpr int kRightMargin = 25;
constexpr int kBottomMargin = 50;
constexpr COLORREF kActiveStart = RGB(0, 0, 255);
constexpr COLORREF kPassiveStart = RGB(0, 128, 0);
// A fixed single border: a caption with its close and minimise boxes, no
// sizing frame and no maximise box.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// Layered at full opacity, so that the fade after an unpack can follow.
constexpr DWORD kExStyle = WS_EX_LAYERED | WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;

constexpr const char* kCloseQuestion =
    "Close QX Updater, Are you sure\rYou will not be notified about updates!";

}  // namespace

Tmain_frm::Tmain_frm(AppState& state, std::vector<std::string> parameters,
                     std::string own_exe_path, MainCommands& commands, HICON icon)
    : state_(state),
      parameters_(std::move(parameters)),
      own_exe_path_(std::move(own_exe_path)),
      commands_(commands),
      icon_(icon),
      dialogs_([this] { return hwnd_; }, [this] { return DialogAnchor(); }) {
  RegisterWindowClass(kClass, &Tmain_frm::Procedure, IDC_ARROW, icon_);
  window_brush_ = CreateSolidBrush(window_colour_);
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  hwnd_ = CreateWindowExW(kExStyle, kClass, L"", kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                          frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                          GetModuleHandleW(nullptr), this);
  if (hwnd_ == nullptr) {
    throw QxError("The main window could not be created (system error " +
                  std::to_string(GetLastError()) + ")");
  }
  SetLayeredWindowAttributes(hwnd_, 0, 255, LWA_ALPHA);
  BuildControls();
  BuildTray();

  FormCreate();
  // The timers count from here: an error box of the creation must not let
  // the start-up check run before the window has been shown.
  SetTimer(hwnd_, kMinTimerId, kStartupDelayMs, nullptr);
  min_timer_on_ = true;
  SetTimer(hwnd_, kAutoTimerId, kPeriodicCheckMs, nullptr);
}

Tmain_frm::~Tmain_frm() {
  mytray_.Remove();
  if (hwnd_ != nullptr) {
    // No handler may run on a window object that is going away.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    RemoveWindowSubclass(patch_but_.hwnd(), &Tmain_frm::PatchButtonProcedure, 1);
    DestroyWindow(hwnd_);
  }
  if (window_brush_ != nullptr) DeleteObject(window_brush_);
}

HFONT Tmain_frm::FontFor(FontRole role) const {
  switch (role) {
    case FontRole::Window: return window_font_.handle();
    case FontRole::Banner: return banner_font_.handle();
    case FontRole::BigButton: return big_font_.handle();
    case FontRole::Button: return button_font_.handle();
    case FontRole::Progress: return progress_font_.handle();
  }
  return window_font_.handle();
}

void Tmain_frm::BuildControls() {
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(window_font_.handle()), FALSE);
  ButtonCtrl* buttons[] = {&Button1_,   &Button2_,    &rel_hist_but_, &check_but_,
                           &patch_but_, &setting_but_, &print_but_,    &close_but_};
  std::size_t next_button = 0;
  for (const ControlRow& row : kMainControls) {
    Control* made = nullptr;
    switch (row.kind) {
      case ControlKind::Separator:
        (row.id == kSeparatorH ? separator_h_ : separator_v_).Create(hwnd_, row.place, row.id);
        made = row.id == kSeparatorH ? &separator_h_ : &separator_v_;
        break;
      case ControlKind::Banner:
        cur_pnl_.Create(hwnd_, row.place, row.id, FontFor(row.font), window_colour_);
        made = &cur_pnl_;
        break;
      case ControlKind::Button:
      case ControlKind::WrappedButton: {
        ButtonCtrl* b = buttons[next_button++];
        // HELP sits on the banner panel, as the table places it.
        HWND parent = row.id == kButton1 ? cur_pnl_.hwnd() : hwnd_;
        b->Create(parent, row.text, row.place, row.id, row.kind == ControlKind::WrappedButton);
        made = b;
        break;
      }
      case ControlKind::Memo:
        relnote_.Create(hwnd_, row.place, row.id);
        relnote_.Show(false);  // hidden until notes arrive
        made = &relnote_;
        break;
      case ControlKind::ProgressBar:
        pbar_.Create(hwnd_, row.place, row.id, FontFor(row.font));
        made = &pbar_;
        break;
      case ControlKind::StatusBar:
        stat_.Create(hwnd_, row.place, row.id,
                     {{120, PanelAlign::Left}, {300, PanelAlign::Centre}, {50, PanelAlign::Right}});
        made = &stat_;
        break;
    }
    made->SetFont(FontFor(row.font));
    by_id_[row.id] = made;
  }
  // The bars under everything else: the panel and the memo are drawn over
  // their ends (a child made first would otherwise stay on top).
  for (HWND bar : {separator_h_.hwnd(), separator_v_.hwnd()}) {
    SetWindowPos(bar, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // The caption must end left of HELP.
  cur_pnl_.SetRightLimit(Button1_.CurrentPlace().x - 8);
  // The right button on "Apply &Patch" is a command of its own.
  SetWindowSubclass(patch_but_.hwnd(), &Tmain_frm::PatchButtonProcedure, 1,
                    reinterpret_cast<DWORD_PTR>(this));
}

void Tmain_frm::BuildTray() {
  taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
  mytray_.Add(hwnd_, kTrayMessage, icon_, "Vintaro Updater");  // for the whole run
}

const Control* Tmain_frm::ControlById(int id) const {
  const auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : it->second;
}

// --- creation, showing, closing -------------------------------------------

void Tmain_frm::FormCreate() {
  const MainCreation created = RunMainCreation(state_, parameters_, own_exe_path_);
  SetWindowTextW(hwnd_, platform::ToWide(created.caption).c_str());
  if (created.error) {
    // The remaining steps are skipped; the window still opens.
    dialogs_.ShowError(*created.error);
    return;
  }
  ui::RunHandler(dialogs_, [this] { commands_.SetUpdateLog(state_.shared); });
}

void Tmain_frm::Show() { ShowWindow(hwnd_, SW_SHOWNORMAL); }

void Tmain_frm::FormShow() {
  const bool active = state_.shared.xfer;
  pbar_.SetStartColour(active ? kActiveStart : kPassiveStart);
  stat_.SetPanel(0, active ? "Active" : "Passive");
  const POINT at = LowerRightPlace();
  SetWindowPos(hwnd_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

POINT Tmain_frm::DialogAnchor() const {
  // The outer frame's Left, Top and Height; the division truncates toward
  // zero. The system keeps them while the window is hidden.
  RECT frame{};
  GetWindowRect(hwnd_, &frame);
  return {frame.left + 75, frame.top + (frame.bottom - frame.top) / 2};
}

POINT Tmain_frm::LowerRightPlace() const {
  RECT frame{};
  GetWindowRect(hwnd_, &frame);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  return {GetSystemMetrics(SM_CXSCREEN) - width - kRightMargin,
          GetSystemMetrics(SM_CYSCREEN) - height - kBottomMargin};
}

bool Tmain_frm::FormCloseQuery() {
  return dialogs_.MessageDlgPos(kCloseQuestion, MsgType::Custom, kYes | kNo) == ModalResult::Yes;
}

void Tmain_frm::ProgramEnds() {
  if (program_ends_) {
    program_ends_();
  } else {
    PostQuitMessage(0);
  }
}

void Tmain_frm::EndSession() {
  if (ending_) return;
  ending_ = true;
  dialogs_.SetSuppressed(true);
  ProgramEnds();
}

// --- tray -----------------------------------------------------------------

void Tmain_frm::HideToTray() {
  minimised_ = true;
  ShowWindow(hwnd_, SW_HIDE);
}

void Tmain_frm::RestoreFromTray() {
  // Asked for while a command runs (a second start during the start-up
  // check): the command may still send the window to the tray, so the
  // restore is made again as soon as it ends.
  if (gate_.Busy()) gate_.RunOrHold("restore", [this] { ShowFromTray(); });
  ShowFromTray();
}

void Tmain_frm::ShowFromTray() {
  minimised_ = false;
  // From hidden, the show runs FormShow: mode panel, colours, the
  // lower-right place.
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  SetForegroundWindow(hwnd_);
}

void Tmain_frm::ShowTrayNotice(const std::string& text) {
  mytray_.ShowBalloon("Vintaro POS", text);
}

bool Tmain_frm::IsMinimised() const { return minimised_ || !IsWindowVisible(hwnd_) || IsIconic(hwnd_); }

void Tmain_frm::ShowTrayMenu() {
  HMENU menu = CreatePopupMenu();
  for (const MenuRow& row : kTrayMenu) {
    if (row.id == 0) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(row.id), platform::ToWide(row.text).c_str());
    }
  }
  POINT at{};
  GetCursorPos(&at);
  // The menu closes when the operator clicks elsewhere only if its owner
  // is the foreground window.
  SetForegroundWindow(hwnd_);
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x,
                                    at.y, 0, hwnd_, nullptr);
  PostMessageW(hwnd_, WM_NULL, 0, 0);
  DestroyMenu(menu);
  if (chosen != 0) OnCommand(chosen);
}

void Tmain_frm::OnTrayEvent(UINT event) {
  switch (event) {
    case WM_LBUTTONDBLCLK: mytrayDblClick(); break;
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU: ShowTrayMenu(); break;
    default: break;
  }
}

// --- commands ---------------------------------------------------------------

void Tmain_frm::RunCommand(const std::function<void()>& command) {
  gate_.TryRun([&] {
    ui::RunHandler(dialogs_, command);
    // Clicks made while the command ran were dropped by KeepAlive; those
    // still queued would start the commands clicked meanwhile.
    DropPendingInput();
  });
}

void Tmain_frm::RunTick(const std::string& source, const std::function<void()>& command) {
  gate_.RunOrHold(source, [this, command] {
    ui::RunHandler(dialogs_, command);
    DropPendingInput();
  });
}

std::string Tmain_frm::ReleaseHistoryAddress() {
  return std::string("http://") + QX_WEB_HOST + "/renewal/release.htm";
}

namespace {
platform::OwnerWindow Owner(HWND hwnd) { return reinterpret_cast<platform::OwnerWindow>(hwnd); }

// A shell that could not open or print: the handler's error box at the
// anchor says what, which file and why, as on Linux.
void RaiseShellFailure(const std::string& what, const std::string& target,
                       const platform::ShellOutcome& outcome) {
  if (!outcome.started) throw QxError(what + "\r" + target + "\r" + outcome.reason);
}
}  // namespace

void Tmain_frm::Button1Click() {
  RunCommand([this] {
    const std::string guide = state_.shared.app_dir + "instructions.pdf";
    RaiseShellFailure("The help document could not be opened.", guide,
                      platform::ShellOpen(guide, Owner(hwnd_), "open"));
  });
}

void Tmain_frm::Button2Click() {
  RunCommand([this] {
    if (show_tutorial_) show_tutorial_(hwnd_);
  });
}

void Tmain_frm::rel_hist_butClick() {
  RunCommand([] {
    const std::string page = ReleaseHistoryAddress();
    RaiseShellFailure("The release history page could not be opened.", page,
                      platform::ShellOpen(page, 0, "Open"));
  });
}

void Tmain_frm::check_butClick() {
  RunCommand([this] { commands_.CheckForUpdate(state_, *this); });
}

void Tmain_frm::patch_butClick() {
  RunCommand([this] { commands_.ApplyNewestUpdate(state_, *this); });
}

void Tmain_frm::patch_butMouseDown() {
  RunCommand([this] { commands_.ApplyCheckedArchive(state_, *this); });
}

void Tmain_frm::setting_butClick() {
  RunCommand([this] {
    if (show_settings_) show_settings_(hwnd_);
  });
}

void Tmain_frm::print_butClick() {
  RunCommand([this] {
    const std::string notes = state_.shared.app_dir + "relnote.txt";
    RaiseShellFailure("The release notes could not be printed.", notes,
                      platform::ShellPrint(notes, Owner(hwnd_)));
  });
}

void Tmain_frm::close_butClick() {
  RunCommand([this] {
    if (FormCloseQuery()) {
      ProgramEnds();
    } else {
      HideToTray();
    }
  });
}

void Tmain_frm::min_timerTimer() {
  KillTimer(hwnd_, kMinTimerId);  // the start-up check runs once
  min_timer_on_ = false;
  RunTick("min_timer", [this] { commands_.StartupCheck(state_, *this); });
}

void Tmain_frm::autotimerTimer() {
  RunTick("autotimer", [this] { commands_.CheckForUpdate(state_, *this); });
}

void Tmain_frm::mytrayDblClick() { RestoreFromTray(); }
void Tmain_frm::Restore1Click() { RestoreFromTray(); }
void Tmain_frm::CheckAll1Click() { check_butClick(); }
void Tmain_frm::Quit1Click() { close_butClick(); }

void Tmain_frm::OnCommand(int id) {
  switch (id) {
    case kButton1: Button1Click(); break;
    case kButton2: Button2Click(); break;
    case kRelHistBut: rel_hist_butClick(); break;
    case kCheckBut: check_butClick(); break;
    case kPatchBut: patch_butClick(); break;
    case kSettingBut: setting_butClick(); break;
    case kPrintBut: print_butClick(); break;
    case kCloseBut: close_butClick(); break;
    case kRestore1: Restore1Click(); break;
    case kCheckAll1: CheckAll1Click(); break;
    case kSettings1: setting_butClick(); break;
    case kQuit1: Quit1Click(); break;
    default: break;
  }
}

// --- window procedure --------------------------------------------------------

bool Tmain_frm::PreTranslate(MSG* msg) {
  return IsWindowVisible(hwnd_) && IsDialogMessageW(hwnd_, msg) != FALSE;
}

LRESULT CALLBACK Tmain_frm::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Tmain_frm* self = WrapperOf<Tmain_frm>(hwnd, message, lparam);
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (self->hwnd_ == nullptr) self->hwnd_ = hwnd;
  return self->Handle(message, wparam, lparam);
}

LRESULT CALLBACK Tmain_frm::PatchButtonProcedure(HWND hwnd, UINT message, WPARAM wparam,
                                                 LPARAM lparam, UINT_PTR, DWORD_PTR owner) {
  if (message == WM_RBUTTONDOWN) {
    // Run once the press has been delivered, so the command's dialogs do
    // not open inside the button's mouse handling.
    PostMessageW(reinterpret_cast<Tmain_frm*>(owner)->hwnd_, kPatchRightPress, 0, 0);
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

LRESULT Tmain_frm::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED) OnCommand(LOWORD(wparam));
      return 0;
    case WM_TIMER:
      if (wparam == kMinTimerId) min_timerTimer();
      if (wparam == kAutoTimerId) autotimerTimer();
      return 0;
    case kTrayMessage:
      OnTrayEvent(LOWORD(lparam));
      return 0;
    case kPatchRightPress:
      patch_butMouseDown();
      return 0;
    case WM_SYSCOMMAND:
      // Compared whole: close and minimise hide the window; every other
      // system command (move, size, maximise, the system menu) is dropped,
      // so the window stays where FormShow put it.
      if (wparam == SC_CLOSE || wparam == SC_MINIMIZE) HideToTray();
      return 0;
    case WM_CLOSE:
      // A close from outside (a task list) only hides; "&Quit" ends.
      HideToTray();
      return 0;
    case WM_SHOWWINDOW:
      if (wparam != 0) FormShow();
      break;
    case WM_QUERYENDSESSION:
      return TRUE;  // no question on the way out of a log-on
    case WM_ENDSESSION:
      if (wparam != 0) EndSession();
      return 0;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd_, &r);
      FillRect(reinterpret_cast<HDC>(wparam), &r, window_brush_);
      return 1;
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
      SetBkColor(reinterpret_cast<HDC>(wparam), window_colour_);
      return reinterpret_cast<LRESULT>(window_brush_);
    default:
      if (message == taskbar_created_ && taskbar_created_ != 0) mytray_.Restore();
      break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

// --- WindowPort -------------------------------------------------------------

void Tmain_frm::ShowMessagePos(const std::string& text) { dialogs_.ShowMessagePos(text); }

ModalResult Tmain_frm::MessageDlgPos(const std::string& text, MsgType type, MsgButtons buttons) {
  return dialogs_.MessageDlgPos(text, type, buttons);
}

void Tmain_frm::ShowMessage(const std::string& text) { dialogs_.ShowMessage(text); }

ModalResult Tmain_frm::ShowSelfClosingMessage(const std::string& text, MsgType type,
                                              MsgButtons buttons,
                                              std::chrono::milliseconds timeout) {
  return dialogs_.ShowSelfClosingMessage(text, type, buttons, timeout);
}

std::optional<std::string> Tmain_frm::InputBox(const std::string& caption,
                                               const std::string& prompt,
                                               const std::string& initial) {
  return dialogs_.InputBox(caption, prompt, initial);
}

void Tmain_frm::ShowError(const std::string& text) { dialogs_.ShowError(text); }

void Tmain_frm::SetMessagePanel(const std::string& text) { stat_.SetPanel(1, text); }

std::string Tmain_frm::MessagePanel() const { return stat_.Panel(1); }

void Tmain_frm::SetConnectionPanel(const std::string& text) { stat_.SetPanel(2, text); }

void Tmain_frm::SetProgress(int percent) { pbar_.SetPosition(percent); }

void Tmain_frm::SetProgressHint(const std::string& text) { progress_hint_ = text; }

void Tmain_frm::SetWindowColour(COLORREF colour) {
  if (colour == window_colour_) return;
  window_colour_ = colour;
  if (window_brush_ != nullptr) DeleteObject(window_brush_);
  window_brush_ = CreateSolidBrush(colour);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void Tmain_frm::SetBanner(const std::string& caption, Rgb colour) {
  const COLORREF c = RGB(colour.r, colour.g, colour.b);
  cur_pnl_.SetCaption(caption, c);
  SetWindowColour(c);
}

void Tmain_frm::ShowNotes(const std::vector<std::string>& lines) {
  relnote_.SetLines(lines);
  relnote_.Show(true);
}

void Tmain_frm::SetOpacity(int alpha) {
  opacity_ = std::clamp(alpha, 0, 255);
  SetLayeredWindowAttributes(hwnd_, 0, static_cast<BYTE>(opacity_), LWA_ALPHA);
}

void Tmain_frm::Pause(int milliseconds) { PauseWithoutInput(milliseconds); }

void Tmain_frm::KeepAlive() { PumpWithoutInput(); }

}  // namespace qx::win32ui
