/*
 * The shared code of the control wrappers. Create makes the child window, adding WS_CHILD and
 * WS_CLIPSIBLINGS to the style, and throws QxError with the system error when it fails. The text
 * methods convert between UTF-8 and the wide Win32 calls. The rest read or change the one handle
 * `hwnd_`, so they are meant to be called after Create.
 */
#include "win32ui/control.h"

#include "platform/qx_error.h"
#include "platform/win32/utf16.h"

namespace qx::win32ui {

using platform::ToUtf8;
using platform::ToWide;

void Control::Create(HWND parent, const wchar_t* window_class, const std::string& text,
                     DWORD style, Place place, int id, DWORD ex_style) {
  hwnd_ = CreateWindowExW(ex_style, window_class, ToWide(text).c_str(),
                          WS_CHILD | WS_CLIPSIBLINGS | style, place.x, place.y, place.width,
                          place.height, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          GetModuleHandleW(nullptr), nullptr);
  // GetLastError is read right after the failed call, before any other call can change it.
  if (hwnd_ == nullptr) {
    throw QxError("A window control could not be created (system error " +
                  std::to_string(GetLastError()) + ")");
  }
}

void Control::SetText(const std::string& text) { SetWindowTextW(hwnd_, ToWide(text).c_str()); }

std::string Control::Text() const {
  const int n = GetWindowTextLengthW(hwnd_);
  // One more character than the length, for the terminating zero that GetWindowTextW writes.
  std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(hwnd_, w.data(), n + 1);
  // The string is trimmed to the characters actually copied, in case fewer came back than the
  // length reported.
  w.resize(static_cast<std::size_t>(got));
  return ToUtf8(w);
}

void Control::SetFont(HFONT font) {
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void Control::Show(bool visible) { ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE); }

// Only the control's own WS_VISIBLE flag is tested; a hidden parent still reports a visible child.
bool Control::Visible() const { return (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; }

Place Control::CurrentPlace() const {
  RECT r{};
  GetWindowRect(hwnd_, &r);
  // GetWindowRect gives screen coordinates. Mapping the rectangle's two corners into the parent
  // gives the place that Create and Place use.
  MapWindowPoints(nullptr, GetParent(hwnd_), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

}  // namespace qx::win32ui
