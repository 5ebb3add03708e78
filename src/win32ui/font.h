#pragma once
// A GDI font made from a face name and a size in points, as the window
// tables name them; released with the object.
#include <windows.h>

namespace qx::win32ui {

class Font {
 public:
  Font(const wchar_t* face, int points, bool bold = false);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  HFONT handle() const { return handle_; }

 private:
  HFONT handle_ = nullptr;
};

}  // namespace qx::win32ui
