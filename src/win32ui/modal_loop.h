#pragma once
// Runs a window of ours modally: its owner is disabled until it ends, and
// keys such as Tab, Enter and Esc act as in a dialog. A quit message ends
// the loop and is put back for the outer loop.
#include <windows.h>

namespace qx::win32ui {

// Moves `window` so that its outer frame is centred on the primary screen,
// where the settings and tutorial windows open whatever their owner.
void CentreOnScreen(HWND window);

// Shows `window` and dispatches messages until `*done` is set or the
// window is gone.
void RunModal(HWND owner, HWND window, const bool* done);

}  // namespace qx::win32ui
