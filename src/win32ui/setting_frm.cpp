/*
 * Builds the settings window once, in the constructor: a one-page tab control with the page's
 * label, path field, check box and Save button laid over it. ShowModal reloads the fields from
 * SharedState through FormCreate, sets the owner, centres the window and blocks in RunModal until
 * done_ is set. Save runs SaveSettings under RunHandler and ends the dialog only when that reports
 * success. Esc and the caption's close end it without saving.
 */
#include "win32ui/setting_frm.h"

#include <commctrl.h>

#include "core/settings.h"
#include "ui/handler_guard.h"
#include "win32ui/modal_loop.h"
#include "win32ui/window_class.h"

namespace qx::win32ui {
namespace {
constexpr wchar_t kClass[] = L"Tsetting_frm";
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
}  // namespace

Tsetting_frm::Tsetting_frm(SharedState& state, DialogPort& dialogs)
    : state_(state), dialogs_(dialogs) {
  RegisterWindowClass(kClass, &Tsetting_frm::Procedure);
  // A client area of 728 by 159, grown by AdjustWindowRectEx to the outer size with caption and
  // modal frame.
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  hwnd_ = CreateWindowExW(kExStyle, kClass, L"QX Update settings", kStyle, CW_USEDEFAULT,
                          CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                          nullptr, nullptr, GetModuleHandleW(nullptr), this);
  tabs_ = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 8, 8,
                          625, 137, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTabs)),
                          GetModuleHandleW(nullptr), nullptr);
  SendMessageW(tabs_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.handle()), FALSE);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  // pszText is a non-const pointer, so the name sits in a writable array.
  wchar_t page_name[] = L"Vintaro";
  item.pszText = page_name;
  SendMessageW(tabs_, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  // The page's controls at their places on the page, which starts where
  // the tab control's display area does.
  RECT page{0, 0, 625, 137};
  // With FALSE the rectangle shrinks from the tab control's size to its display area below the tab
  // row. px and py then add the control's own offset of 8.
  SendMessageW(tabs_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
  const int px = 8 + page.left, py = 8 + page.top;
  label_.Create(hwnd_, "Liquor Store Path", {px + 8, py + 0, 200, 16});
  qxpath_.Create(hwnd_, "", {px + 8, py + 20, 260, 21}, kQxpath);
  xfer_chk_.Create(hwnd_, "Active Xfer", {px + 496, py + 73, 100, 17}, kXferChk);
  // Save sits on the dialog itself, right of the tab control's span of 8 to 633.
  save_.Create(hwnd_, "&Save", {645, 120, 75, 25}, kSave);
  for (Control* c : {static_cast<Control*>(&label_), static_cast<Control*>(&qxpath_),
                     static_cast<Control*>(&xfer_chk_), static_cast<Control*>(&save_)}) {
    c->SetFont(font_.handle());
    // Above the tab control, which would otherwise paint over them.
    SetWindowPos(c->hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
}

Tsetting_frm::~Tsetting_frm() {
  if (hwnd_ != nullptr) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

void Tsetting_frm::FormCreate() {
  qxpath_.SetText(state_.pos_exe_path.text());
  xfer_chk_.SetChecked(state_.xfer);
}

void Tsetting_frm::Button1Click() {
  const bool saved = ui::RunHandler(dialogs_, [&] {
    SaveSettings(state_, qxpath_.Text(), xfer_chk_.Checked());
  });
  // Only a successful save closes the dialog; after an error it stays open with the typed values.
  if (saved) done_ = true;
}

void Tsetting_frm::ShowModal(HWND owner) {
  FormCreate();
  // The owner is set on every showing, so the dialog stays above whichever window opened it.
  SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  CentreOnScreen(hwnd_);
  done_ = false;
  RunModal(owner, hwnd_, &done_);
}

LRESULT CALLBACK Tsetting_frm::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = WrapperOf<Tsetting_frm>(hwnd, message, lparam);
  if (self != nullptr) {
    if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
      if (LOWORD(wparam) == kSave) self->Button1Click();
      // Esc arrives as IDCANCEL because RunModal passes keys through IsDialogMessageW.
      if (LOWORD(wparam) == IDCANCEL) self->done_ = true;  // Esc
      return 0;
    }
    if (message == WM_CLOSE) {
      self->done_ = true;
      return 0;
    }
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace qx::win32ui
