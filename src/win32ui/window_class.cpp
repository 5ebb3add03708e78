/*
 * Registers a window class for this module unless one of that name exists already, so a wrapper
 * can call it before each window it creates.
 */
#include "win32ui/window_class.h"

namespace qx::win32ui {

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, LPCWSTR cursor, HICON icon) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  // Once a class is registered, the procedure, cursor and icon of the first call stay in force.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &existing)) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, cursor);
  // The dialog face; windows that paint all of themselves erase nothing.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.hIcon = icon;
  wc.hIconSm = icon;
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

}  // namespace qx::win32ui
