#pragma once
// A standard message box (MessageBoxW) that can be put at a screen point
// and closed after a time. A CBT hook on this thread sees the box become
// active before it is drawn: it keeps the box's own handle, moves it, and
// the time-out closes that handle only, never whatever window is active.
#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

namespace qx::win32ui {

struct BoxRequest {
  HWND owner = nullptr;
  std::string text;  // '\r' breaks lines
  std::string title;
  UINT style = MB_OK;  // buttons and icon
  std::optional<POINT> top_left;                      // else the system's place
  std::optional<std::chrono::milliseconds> timeout;  // else until answered
};

struct BoxAnswer {
  int button = 0;               // IDOK, IDYES, ...; 0 when closed by the time-out
  bool closed_by_timer = false;
};

BoxAnswer RunMessageBox(const BoxRequest& request);

// The box's text with each line break as CR LF.
std::wstring BoxText(const std::string& text);

}  // namespace qx::win32ui
