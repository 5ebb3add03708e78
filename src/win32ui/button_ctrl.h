#pragma once
// A push button; `wrapped` breaks its text over several lines.
#include "win32ui/control.h"

namespace qx::win32ui {

class ButtonCtrl : public Control {
 public:
  void Create(HWND parent, const std::string& text, Place place, int id, bool wrapped = false);
  // Presses it as a click of the operator would (BN_CLICKED to the parent).
  void Click();
};

}  // namespace qx::win32ui
