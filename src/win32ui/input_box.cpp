/*
 * Shows a modal prompt window with one edit field and returns the entered text on OK, or no value
 * on Cancel, the close box or a failed creation. RunInputBox keeps the window's state on its own
 * stack, creates the popup with that state as its creation parameter, then builds the controls and
 * runs RunModal until the procedure sets `done`. The window is destroyed before the state goes out
 * of scope.
 */
#include "win32ui/input_box.h"

#include "platform/win32/utf16.h"
#include "win32ui/button_ctrl.h"
#include "win32ui/font.h"
#include "win32ui/modal_loop.h"
#include "win32ui/simple_ctrls.h"
#include "win32ui/window_class.h"

namespace qx::win32ui {
namespace {

constexpr wchar_t kClass[] = L"QxInputBox";
constexpr int kEditId = 100;
constexpr int kClientWidth = 360;
constexpr int kClientHeight = 110;

struct InputBoxWindow {
  Font font{L"MS Sans Serif", 8};
  LabelCtrl prompt;
  EditCtrl edit;
  ButtonCtrl ok, cancel;
  bool done = false;
  // Set only when OK is clicked; Cancel and WM_CLOSE leave it empty.
  std::optional<std::string> result;

  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = WrapperOf<InputBoxWindow>(hwnd, message, lparam);
    if (self != nullptr) {
      if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
        // The text is read while the edit control still exists, before the loop ends and the
        // window is destroyed.
        if (LOWORD(wparam) == IDOK) self->result = self->edit.Text();
        if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
          self->done = true;
          return 0;
        }
      }
      if (message == WM_CLOSE) {
        self->done = true;
        return 0;
      }
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
};

}  // namespace

std::optional<std::string> RunInputBox(const InputBoxRequest& request) {
  RegisterWindowClass(kClass, &InputBoxWindow::Procedure);
  InputBoxWindow state;
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  const DWORD ex_style = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  RECT frame{0, 0, kClientWidth, kClientHeight};
  // Grows the rectangle by the caption and borders, so the client area is exactly 360 by 110.
  AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  // Centred on the primary screen; e.g. a 376-pixel-wide frame on a 1024-pixel screen gives x =
  // 324.
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  HWND window = CreateWindowExW(ex_style, kClass, platform::ToWide(request.caption).c_str(),
                                style, x, y, width, height, request.owner, nullptr,
                                GetModuleHandleW(nullptr), &state);
  if (window == nullptr) return std::nullopt;
  state.prompt.Create(window, request.prompt, {10, 10, 340, 30});
  state.edit.Create(window, request.initial, {10, 42, 340, 22}, kEditId);
  state.ok.Create(window, "OK", {190, 76, 75, 25}, IDOK);
  state.cancel.Create(window, "Cancel", {275, 76, 75, 25}, IDCANCEL);
  // Adds BS_DEFPUSHBUTTON after creation, so OK is drawn as the default button.
  SetWindowLongW(state.ok.hwnd(), GWL_STYLE,
                 GetWindowLongW(state.ok.hwnd(), GWL_STYLE) | BS_DEFPUSHBUTTON);
  for (Control* c : {static_cast<Control*>(&state.prompt), static_cast<Control*>(&state.edit),
                     static_cast<Control*>(&state.ok), static_cast<Control*>(&state.cancel)}) {
    c->SetFont(state.font.handle());
  }
  ShowWindow(window, SW_SHOW);
  SetFocus(state.edit.hwnd());
  // Selects the whole initial text, so typing replaces it.
  SendMessageW(state.edit.hwnd(), EM_SETSEL, 0, -1);
  RunModal(request.owner, window, &state.done);
  DestroyWindow(window);
  return state.result;
}

}  // namespace qx::win32ui
