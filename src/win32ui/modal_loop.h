#pragma once
// Runs a window of ours modally: its owner is disabled until it ends, and
// keys such as Tab, Enter and Esc act as in a dialog. A quit message ends
// the loop and is put back for the outer loop.
#include <windows.h>

namespace qx::win32ui {

// Shows `window` and dispatches messages until `*done` is set or the
// window is gone.
void RunModal(HWND owner, HWND window, const bool* done);

}  // namespace qx::win32ui
