/*
 * A child window that paints the version banner. Create registers the class, creates the colour's
 * brush and passes `this` as the creation parameter so that Procedure can find the wrapper through
 * WrapperOf. SetCaption changes the text and colour and invalidates the panel. The next WM_PAINT
 * then fills the panel with the brush, draws a raised edge and draws the caption. The caption is
 * centred unless it would cross `right_limit_`. The same brush colours the button corners through
 * WM_CTLCOLORBTN. The panel owns the brush and deletes it on a colour change and in the
 * destructor.
 */
#include "win32ui/banner_panel.h"

#include "platform/win32/utf16.h"
#include "win32ui/window_class.h"

namespace qx::win32ui {
namespace {
constexpr wchar_t kClass[] = L"QxBannerPanel";
}

BannerPanel::~BannerPanel() {
  // The panel owns the brush; it is deleted here and whenever the colour changes.
  if (brush_ != nullptr) DeleteObject(brush_);
}

void BannerPanel::Create(HWND parent, Place place, int id, HFONT font, COLORREF colour) {
  RegisterWindowClass(kClass, &BannerPanel::Procedure);
  font_ = font;
  colour_ = colour;
  brush_ = CreateSolidBrush(colour);
  hwnd_ = CreateWindowExW(0, kClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, place.x,
                          place.y, place.width, place.height, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          GetModuleHandleW(nullptr), this);
}

void BannerPanel::SetCaption(const std::string& caption, COLORREF colour) {
  // The brush is replaced only on a real colour change.
  if (colour != colour_) {
    colour_ = colour;
    if (brush_ != nullptr) DeleteObject(brush_);
    brush_ = CreateSolidBrush(colour);
  }
  SetText(caption);
  // Invalidating sends a WM_PAINT, which paints the new text and colour.
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void BannerPanel::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  RECT r;
  GetClientRect(hwnd_, &r);
  FillRect(dc, &r, brush_);
  DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  const std::wstring text = platform::ToWide(Text());
  HGDIOBJ old = SelectObject(dc, font_);
  SetBkMode(dc, TRANSPARENT);
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  RECT box = r;
  UINT align = DT_CENTER;
  // Centred text ends at (width + text width) / 2 when the client left is 0. With a width of 600
  // and a text 300 wide, it ends at 450. With a limit of 400, the text is instead right-aligned to
  // end at 400.
  if (right_limit_ > 0 && (r.right + extent.cx) / 2 > right_limit_) {
    box.right = right_limit_;
    align = DT_RIGHT;
  }
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
            align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  EndPaint(hwnd_, &ps);
}

LRESULT CALLBACK BannerPanel::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  BannerPanel* self = WrapperOf<BannerPanel>(hwnd, message, lparam);
  switch (message) {
    case WM_PAINT:
      if (self != nullptr) {
        self->Paint();
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      // Returning 1 skips the default erase, so the background is not filled twice and does not
      // flicker.
      return 1;  // painted whole in WM_PAINT
    case WM_CTLCOLORBTN:
      // The corners around HELP in the banner's colour.
      if (self != nullptr) return reinterpret_cast<LRESULT>(self->brush_);
      break;
    case WM_COMMAND:
      // HELP sits on the panel: its clicks belong to the main window.
      return SendMessageW(GetParent(hwnd), message, wparam, lparam);
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace qx::win32ui
