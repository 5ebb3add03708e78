#pragma once
// Window classes of our own, registered on first use; the window's wrapper
// object rides in GWLP_USERDATA, given as the creation parameter.
#include <windows.h>

namespace qx::win32ui {

// Registers `name` once per process; later calls do nothing.
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, LPCWSTR cursor = IDC_ARROW,
                         HICON icon = nullptr);

template <typename T>
T* WrapperOf(HWND hwnd, UINT message, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

}  // namespace qx::win32ui
