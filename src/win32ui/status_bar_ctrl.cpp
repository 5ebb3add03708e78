#include "win32ui/status_bar_ctrl.h"

#include <commctrl.h>

#include "platform/win32/utf16.h"

namespace qx::win32ui {

void StatusBarCtrl::Create(HWND parent, Place place, int id, std::vector<PanelSpec> panels) {
  // Placed by us, not docked by the control: the layout gives its height.
  Control::Create(parent, STATUSCLASSNAMEW, "",
                  WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, place, id);
  panels_ = std::move(panels);
  texts_.assign(panels_.size(), std::string());
  std::vector<int> edges;
  int right = 0;
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    right += panels_[i].width;
    edges.push_back(i + 1 == panels_.size() ? -1 : right);
  }
  SendMessageW(hwnd_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void StatusBarCtrl::SetPanel(std::size_t index, const std::string& text) {
  texts_.at(index) = text;
  // A tab before the text centres it, two align it right.
  std::wstring shown;
  switch (panels_.at(index).align) {
    case PanelAlign::Left: break;
    case PanelAlign::Centre: shown = L"\t"; break;
    case PanelAlign::Right: shown = L"\t\t"; break;
  }
  // A tab inside the text would move it to another alignment.
  for (wchar_t c : platform::ToWide(text)) shown += (c == L'\t' ? L' ' : c);
  SendMessageW(hwnd_, SB_SETTEXTW, index, reinterpret_cast<LPARAM>(shown.c_str()));
}

}  // namespace qx::win32ui
