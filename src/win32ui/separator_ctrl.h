#pragma once
// A black bar dividing the button column from the notes.
#include "win32ui/control.h"

namespace qx::win32ui {

class SeparatorCtrl : public Control {
 public:
  void Create(HWND parent, Place place, int id) {
    Control::Create(parent, L"STATIC", "", WS_VISIBLE | SS_BLACKRECT, place, id);
  }
};

}  // namespace qx::win32ui
