/*
 * Thin wrappers over the STATIC, EDIT and BUTTON classes that fix each control's styles and pass
 * placement and text on to Control::Create.
 */
#pragma once
// The small standard controls of the dialogs: a label, a one-line edit
// field and a check box.
#include "win32ui/control.h"

namespace qx::win32ui {

class LabelCtrl : public Control {
 public:
  // SS_NOPREFIX shows an '&' as written instead of underlining the next letter.
  void Create(HWND parent, const std::string& text, Place place, int id = -1) {
    Control::Create(parent, L"STATIC", text, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, place, id);
  }
};

class EditCtrl : public Control {
 public:
  void Create(HWND parent, const std::string& text, Place place, int id) {
    Control::Create(parent, L"EDIT", text, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, place, id,
                    WS_EX_CLIENTEDGE);
  }
};

class CheckBoxCtrl : public Control {
 public:
  void Create(HWND parent, const std::string& text, Place place, int id) {
    Control::Create(parent, L"BUTTON", text, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, place, id);
  }
  void SetChecked(bool checked) {
    SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  // Any state other than checked, an indeterminate one included, reads as false.
  bool Checked() const { return SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED; }
};

}  // namespace qx::win32ui
