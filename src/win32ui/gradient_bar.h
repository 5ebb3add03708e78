#pragma once
// The transfer progress bar: the filled part in twenty bands from the start
// colour to the end colour, each band in the colour of its place on the
// whole range (levels 1 and 2 start at 100 %, so only level 0's colours
// show); a sunken border, the percentage in the middle and the hourglass
// over it.
#include "win32ui/control.h"

namespace qx::win32ui {

class GradientBar : public Control {
 public:
  static constexpr int kSteps = 20;

  void Create(HWND parent, Place place, int id, HFONT font);
  void SetPosition(int percent);
  int Position() const { return position_; }
  void SetStartColour(COLORREF colour);
  COLORREF StartColour() const { return start_; }
  // The colour of the band that holds `percent`.
  COLORREF ColourAt(int percent) const;

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void Paint();

  HFONT font_ = nullptr;
  int position_ = 0;
  COLORREF start_ = RGB(0, 0, 255);
  COLORREF end_ = RGB(225, 255, 225);
};

}  // namespace qx::win32ui
