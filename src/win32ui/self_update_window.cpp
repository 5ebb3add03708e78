/*
 * Creates the self-update window on first use and drives it from the SelfUpdateProgress calls.
 * ShowStep updates the label and bar and repaints at once. KeepAlive pumps pending non-input
 * messages between steps. ShowOutcome reveals Close and blocks in RunModal until closed_ is set,
 * unless ending_ is set, in which case it returns without waiting.
 */
#include "win32ui/self_update_window.h"

#include <commctrl.h>

#include <algorithm>

#include "win32ui/message_pump.h"
#include "win32ui/modal_loop.h"
#include "win32ui/window_class.h"

namespace qx::win32ui {
namespace {
constexpr wchar_t kClass[] = L"QxSelfUpdateWindow";
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr int kWidth = 420;
constexpr int kHeight = 130;
}  // namespace

SelfUpdateWindow::~SelfUpdateWindow() {
  if (hwnd_ != nullptr) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

void SelfUpdateWindow::EnsureWindow() {
  if (hwnd_ != nullptr) return;
  RegisterWindowClass(kClass, &SelfUpdateWindow::Procedure);
  RECT frame{0, 0, kWidth, kHeight};
  // The client area is kWidth by kHeight. The frame grows by the caption and borders, and the
  // window is centred by that outer size.
  AdjustWindowRectEx(&frame, kStyle, FALSE, WS_EX_CONTROLPARENT);
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  hwnd_ = CreateWindowExW(WS_EX_CONTROLPARENT, kClass, L"QX Updater update", kStyle,
                          (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                          (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, nullptr, nullptr,
                          GetModuleHandleW(nullptr), this);
  step_.Create(hwnd_, "", {12, 12, kWidth - 24, 40});
  step_.SetFont(font_.handle());
  progress_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 12, 58, kWidth - 24,
                              20, hwnd_, nullptr, GetModuleHandleW(nullptr), nullptr);
  close_.Create(hwnd_, "Close", {kWidth - 87, kHeight - 37, 75, 25}, IDOK);
  close_.SetFont(font_.handle());
  close_.Show(false);  // only once the update has ended
  ShowWindow(hwnd_, SW_SHOW);
}

void SelfUpdateWindow::ShowStep(const std::string& step, int percent) {
  EnsureWindow();
  // Out-of-range values are pinned: 130 shows as 100, and -5 as 0.
  percent_ = std::clamp(percent, 0, 100);
  step_.SetText(step);
  SendMessageW(progress_, PBM_SETPOS, static_cast<WPARAM>(percent_), 0);
  // Paints now instead of waiting for a WM_PAINT to be dispatched.
  UpdateWindow(hwnd_);
}

void SelfUpdateWindow::ShowOutcome(const std::string& text) {
  EnsureWindow();
  step_.SetText(text);
  close_.Show(true);
  if (ending_) return;
  // Reset so that a second outcome waits again instead of returning at once.
  closed_ = false;
  RunModal(nullptr, hwnd_, &closed_);
}

void SelfUpdateWindow::KeepAlive() { PumpWithoutInput(); }

LRESULT CALLBACK SelfUpdateWindow::Procedure(HWND hwnd, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
  auto* self = WrapperOf<SelfUpdateWindow>(hwnd, message, lparam);
  if (self != nullptr) {
    // Both Close and the caption's close only set the flag; the window stays, and RunModal hides
    // it when its loop ends.
    if ((message == WM_COMMAND && LOWORD(wparam) == IDOK) || message == WM_CLOSE) {
      self->closed_ = true;
      return 0;
    }
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace qx::win32ui
