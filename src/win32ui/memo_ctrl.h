#pragma once
// A multi-line text with both scroll bars and no line wrapping.
#include <string>
#include <vector>

#include "win32ui/control.h"

namespace qx::win32ui {

class MemoCtrl : public Control {
 public:
  void Create(HWND parent, Place place, int id);
  void SetLines(const std::vector<std::string>& lines);
};

}  // namespace qx::win32ui
