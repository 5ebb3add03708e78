#include "win32ui/font.h"

namespace qx::win32ui {

Font::Font(const wchar_t* face, int points, bool bold) {
  // Points at the screen's logical resolution, as the forms were laid out:
  // a negative height asks for the character height without leading.
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  handle_ = CreateFontW(-MulDiv(points, dpi, 72), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE,
                        FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

Font::~Font() {
  if (handle_ != nullptr) DeleteObject(handle_);
}

}  // namespace qx::win32ui
