#pragma once
// The version banner: a raised panel in the window's colour with its
// caption centred, or ending left of the control at its right end (HELP)
// when the centred caption would run under it.
#include "win32ui/control.h"

namespace qx::win32ui {

class BannerPanel : public Control {
 public:
  ~BannerPanel() override;
  void Create(HWND parent, Place place, int id, HFONT font, COLORREF colour);
  void SetCaption(const std::string& caption, COLORREF colour);
  // The caption stays left of this x (panel coordinates).
  void SetRightLimit(int x) { right_limit_ = x; }
  COLORREF colour() const { return colour_; }

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void Paint();

  HFONT font_ = nullptr;
  COLORREF colour_ = 0;
  HBRUSH brush_ = nullptr;
  int right_limit_ = 0;
};

}  // namespace qx::win32ui
