#pragma once
// The message loop's helpers while a command blocks the user-interface
// thread: windows keep painting and timers keep ticking, while the
// operator's keys and clicks are dropped, so a click made during a command
// never starts another one afterwards.
#include <windows.h>

namespace qx::win32ui {

// True for the keyboard and mouse messages (client and frame).
bool IsInputMessage(UINT message);

// Dispatches every pending message but input, which is dropped. A quit
// message is put back for the outer loop and ends the pass; returns false
// once the message loop has been told to end.
bool PumpWithoutInput();

// Pumps as above until `milliseconds` have passed.
void PauseWithoutInput(int milliseconds);

// Drops the keyboard and mouse messages waiting in the queue.
void DropPendingInput();

}  // namespace qx::win32ui
