/*
 * Centres windows on the primary screen and runs a modal loop, disabling the owner for the loop's
 * length.
 */
#include "win32ui/modal_loop.h"

namespace qx::win32ui {

void CentreOnScreen(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
}

void RunModal(HWND owner, HWND window, const bool* done) {
  // Only an owner that was enabled is re-enabled, so an owner that was already disabled stays
  // disabled.
  const bool owner_was_enabled = owner != nullptr && IsWindowEnabled(owner);
  if (owner_was_enabled) EnableWindow(owner, FALSE);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  MSG msg;
  while (!*done && IsWindow(window)) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // GetMessageW returns -1 on error; the loop stops instead of dispatching an unfilled msg.
    if (got < 0) break;
    if (IsDialogMessageW(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The owner first, so that activation goes back to it, not elsewhere.
  if (owner_was_enabled) EnableWindow(owner, TRUE);
  if (IsWindow(window)) ShowWindow(window, SW_HIDE);
}

}  // namespace qx::win32ui
