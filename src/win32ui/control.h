#pragma once
// The base of the control wrappers: one child window, its place in the
// parent's client area, its text and font. The application logic never sees
// the handle; the windows that own the controls do.
#include <windows.h>

#include <string>

namespace qx::win32ui {

// Client coordinates of the parent, in pixels.
struct Place {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Place&, const Place&) = default;
};

class Control {
 public:
  Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control() = default;

  HWND hwnd() const { return hwnd_; }
  int id() const { return GetDlgCtrlID(hwnd_); }

  void SetText(const std::string& text);
  std::string Text() const;
  void SetFont(HFONT font);
  void Show(bool visible);
  bool Visible() const;
  // Where the control is now, in its parent's client coordinates.
  Place CurrentPlace() const;

 protected:
  void Create(HWND parent, const wchar_t* window_class, const std::string& text, DWORD style,
              Place place, int id, DWORD ex_style = 0);

  HWND hwnd_ = nullptr;
};

}  // namespace qx::win32ui
