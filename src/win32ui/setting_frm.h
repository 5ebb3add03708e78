#pragma once
// The settings dialog on Win32: the POS path and the transfer mode, saved
// by "&Save"; an error while saving shows in the error box and the dialog
// stays open.
#include <windows.h>

#include "core/app_state.h"
#include "core/dialog_port.h"
#include "win32ui/button_ctrl.h"
#include "win32ui/font.h"
#include "win32ui/simple_ctrls.h"

namespace qx::win32ui {

class Tsetting_frm {
 public:
  static constexpr int kClientWidth = 728;
  static constexpr int kClientHeight = 159;
  enum Id : int { kTabs = 3001, kQxpath, kXferChk, kSave };

  Tsetting_frm(SharedState& state, DialogPort& dialogs);
  ~Tsetting_frm();
  Tsetting_frm(const Tsetting_frm&) = delete;
  Tsetting_frm& operator=(const Tsetting_frm&) = delete;

  // Shown modally over `owner`, filled from the state each time.
  void ShowModal(HWND owner);
  HWND hwnd() const { return hwnd_; }

  void FormCreate();
  void Button1Click();  // "&Save"

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  SharedState& state_;
  DialogPort& dialogs_;
  HWND hwnd_ = nullptr;
  HWND tabs_ = nullptr;
  Font font_{L"MS Sans Serif", 8};
  LabelCtrl label_;
  EditCtrl qxpath_;
  CheckBoxCtrl xfer_chk_;
  ButtonCtrl save_;
  bool done_ = false;
};

}  // namespace qx::win32ui
