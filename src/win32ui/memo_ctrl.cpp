#include "win32ui/memo_ctrl.h"

namespace qx::win32ui {

void MemoCtrl::Create(HWND parent, Place place, int id) {
  Control::Create(parent, L"EDIT", "",
                  WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL |
                      ES_AUTOHSCROLL | ES_WANTRETURN,
                  place, id, WS_EX_CLIENTEDGE);
  // Release notes may be longer than an edit control's default 32 K.
  SendMessageW(hwnd_, EM_SETLIMITTEXT, 0, 0);
}

void MemoCtrl::SetLines(const std::vector<std::string>& lines) {
  // The edit control breaks lines at CR LF only.
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) text += "\r\n";
    text += lines[i];
  }
  SetText(text);
}

}  // namespace qx::win32ui
