/*
 * Push buttons built on Control. The style is BS_PUSHBUTTON, and BS_MULTILINE is added when the
 * text should wrap. Click sends BM_CLICK, which makes the button notify its parent as a real click
 * would.
 */
#include "win32ui/button_ctrl.h"

namespace qx::win32ui {

void ButtonCtrl::Create(HWND parent, const std::string& text, Place place, int id, bool wrapped) {
  Control::Create(parent, L"BUTTON", text,
                  WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (wrapped ? BS_MULTILINE : 0), place,
                  id);
}

void ButtonCtrl::Click() { SendMessageW(hwnd_, BM_CLICK, 0, 0); }

}  // namespace qx::win32ui
