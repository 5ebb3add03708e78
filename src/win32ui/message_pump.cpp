/*
 * Lets a blocking command keep windows painting and timers running while keyboard and mouse
 * messages are thrown away. PumpWithoutInput makes one pass over the queue, PauseWithoutInput
 * repeats passes until a deadline, and DropPendingInput empties only the input ranges. Each of
 * them posts a quit message it meets again and stops.
 */
#include "win32ui/message_pump.h"

namespace qx::win32ui {

bool IsInputMessage(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

bool PumpWithoutInput() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    if (IsInputMessage(msg.message)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

void PauseWithoutInput(int milliseconds) {
  // A zero or negative wait gives a deadline already reached, so there is one pass and a return.
  // For example, 250 at tick 1000 gives an end of 1250.
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds > 0 ? milliseconds : 0);
  for (;;) {
    if (!PumpWithoutInput()) return;
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return;
    // Sleeps until a message arrives or the remaining time runs out, so the loop neither spins nor
    // oversleeps.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
  }
}

void DropPendingInput() {
  // PeekMessage hands out a pending quit whatever range it is asked for:
  // it goes back for the message loop, or a confirmed quit would be lost.
  const UINT ranges[][2] = {{WM_KEYFIRST, WM_KEYLAST},
                            {WM_MOUSEFIRST, WM_MOUSELAST},
                            {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK}};
  MSG msg;
  for (const auto& range : ranges) {
    while (PeekMessageW(&msg, nullptr, range[0], range[1], PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return;
      }
    }
  }
}

}  // namespace qx::win32ui
