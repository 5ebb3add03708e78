#pragma once
// The status bar with fixed-width panels, each with its alignment; the last
// panel reaches to the end of the bar.
#include <string>
#include <vector>

#include "win32ui/control.h"

namespace qx::win32ui {

enum class PanelAlign { Left, Centre, Right };

struct PanelSpec {
  int width;
  PanelAlign align;
};

class StatusBarCtrl : public Control {
 public:
  void Create(HWND parent, Place place, int id, std::vector<PanelSpec> panels);
  void SetPanel(std::size_t index, const std::string& text);
  // The text last put into a panel, as given.
  const std::string& Panel(std::size_t index) const { return texts_.at(index); }

 private:
  std::vector<PanelSpec> panels_;
  std::vector<std::string> texts_;
};

}  // namespace qx::win32ui
