/*
 * Draws a horizontal progress bar as a custom child window, with the filled part in kSteps colour
 * bands between a start and an end colour and the percentage centred on top. Create registers the
 * class and passes the object as the creation parameter, so Procedure can find it through
 * WrapperOf and route WM_PAINT to Paint. SetPosition and SetStartColour store their value and
 * invalidate without erasing. Paint redraws the whole client area itself.
 */
#include "win32ui/gradient_bar.h"

#include <algorithm>
#include <string>

#include "win32ui/window_class.h"

namespace qx::win32ui {
namespace {

constexpr wchar_t kClass[] = L"QxGradientBar";

// Integer blend from a to b at num/den, truncated; e.g. red 0 to 225 at 21/40 gives 4725/40 = 118.
int Mix(int a, int b, int num, int den) { return a + (b - a) * num / den; }

}  // namespace

void GradientBar::Create(HWND parent, Place place, int id, HFONT font) {
  RegisterWindowClass(kClass, &GradientBar::Procedure, IDC_WAIT);
  font_ = font;
  hwnd_ = CreateWindowExW(0, kClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, place.x,
                          place.y, place.width, place.height, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          GetModuleHandleW(nullptr), this);
}

void GradientBar::SetPosition(int percent) {
  // UpdateWindow paints at once, so the bar moves even while the caller blocks the message loop.
  position_ = std::clamp(percent, 0, 100);
  InvalidateRect(hwnd_, nullptr, FALSE);
  UpdateWindow(hwnd_);
}

void GradientBar::SetStartColour(COLORREF colour) {
  start_ = colour;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

COLORREF GradientBar::ColourAt(int percent) const {
  // The middle of the band, as a fraction of the range.
  const int band = std::clamp(percent, 0, 99) * kSteps / 100;
  const int num = 2 * band + 1, den = 2 * kSteps;
  return RGB(Mix(GetRValue(start_), GetRValue(end_), num, den),
             Mix(GetGValue(start_), GetGValue(end_), num, den),
             Mix(GetBValue(start_), GetBValue(end_), num, den));
}

void GradientBar::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  RECT outer;
  GetClientRect(hwnd_, &outer);
  FillRect(dc, &outer, GetSysColorBrush(COLOR_WINDOW));
  RECT inner = outer;
  InflateRect(&inner, -2, -2);
  // At least 1, so a control narrower than its 2-pixel inset still divides safely.
  const int width = std::max<int>(1, inner.right - inner.left);
  const int filled = width * position_ / 100;
  for (int i = 0; i < kSteps; ++i) {
    const int x0 = inner.left + width * i / kSteps;
    // E.g. width 200 at 45 % gives filled 90: bands of 10 pixels, and the loop stops at band 9,
    // where x1 equals x0.
    const int x1 = std::min<int>(inner.left + width * (i + 1) / kSteps, inner.left + filled);
    if (x1 <= x0) break;
    RECT band{x0, inner.top, x1, inner.bottom};
    HBRUSH brush = CreateSolidBrush(ColourAt(i * 100 / kSteps));
    FillRect(dc, &band, brush);
    DeleteObject(brush);
  }
  DrawEdge(dc, &outer, EDGE_SUNKEN, BF_RECT);
  const std::wstring text = std::to_wstring(position_) + L"%";
  HGDIOBJ old = SelectObject(dc, font_);
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text.c_str(), -1, &outer, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old);
  EndPaint(hwnd_, &ps);
}

LRESULT CALLBACK GradientBar::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  GradientBar* self = WrapperOf<GradientBar>(hwnd, message, lparam);
  if (message == WM_PAINT && self != nullptr) {
    self->Paint();
    return 0;
  }
  // The background is not erased here because Paint fills it, which keeps the bar from flickering.
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace qx::win32ui
