/*
 * Builds the tutorial window once: a black panel above the footer, where the player draws, and a
 * footer button for each kFooter row. ShowModal sets the owner, centres the window and blocks in
 * RunModal until done_ is set. Each lesson button plays a video from the application directory
 * into the panel through RunHandler with the dialog port. The destructor stops the player before
 * destroying the window.
 */
#include "win32ui/tut_frm.h"

#include "ui/handler_guard.h"
#include "win32ui/modal_loop.h"
#include "win32ui/window_class.h"

namespace qx::win32ui {
namespace {
constexpr wchar_t kClass[] = L"Ttut_frm";
constexpr wchar_t kPanelClass[] = L"QxVideoPanel";
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

LRESULT CALLBACK PanelProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_ERASEBKGND) {
    // Black where no video draws.
    RECT r;
    GetClientRect(hwnd, &r);
    // Returning 1 below marks the background as erased, so no default erase follows.
    FillRect(reinterpret_cast<HDC>(wparam), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return 1;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

struct FooterButton {
  int id;
  const char* text;
  int x, width;
};
// The lesson buttons leave 6-pixel gaps: 44 + 165 = 209 to 215, and 380 to 386. Close ends at 614
// + 76 = 690.
constexpr FooterButton kFooter[] = {
    {Ttut_frm::kButton1, "Loading the Updater", 44, 165},
    {Ttut_frm::kButton2, "Checking for updates", 215, 165},
    {Ttut_frm::kButton3, "Applying Updates", 386, 165},
    {Ttut_frm::kExitBut, "Close", 614, 76},
};

}  // namespace

Ttut_frm::Ttut_frm(const SharedState& state, DialogPort& dialogs)
    : state_(state), dialogs_(dialogs) {
  RegisterWindowClass(kClass, &Ttut_frm::Procedure);
  RegisterWindowClass(kPanelClass, &PanelProcedure);
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, kStyle, FALSE, WS_EX_CONTROLPARENT);
  hwnd_ = CreateWindowExW(WS_EX_CONTROLPARENT, kClass, L"Tutorial", kStyle, CW_USEDEFAULT,
                          CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                          nullptr, nullptr, GetModuleHandleW(nullptr), this);
  // The panel takes the client height less kFooterHeight, and the buttons sit 8 pixels below its
  // bottom edge.
  playback_ = CreateWindowExW(0, kPanelClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                              kClientWidth, kClientHeight - kFooterHeight, hwnd_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPlayback)),
                              GetModuleHandleW(nullptr), nullptr);
  // One button for each kFooter row, in order.
  for (std::size_t i = 0; i < 4; ++i) {
    const FooterButton& b = kFooter[i];
    buttons_[i].Create(hwnd_, b.text, {b.x, kClientHeight - kFooterHeight + 8, b.width, 34}, b.id);
    buttons_[i].SetFont(font_.handle());
  }
}

Ttut_frm::~Ttut_frm() {
  // Playback stops before the panel it draws into is destroyed.
  mp_.Stop();
  if (hwnd_ != nullptr) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

void Ttut_frm::ShowModal(HWND owner) {
  SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  CentreOnScreen(hwnd_);
  done_ = false;
  RunModal(owner, hwnd_, &done_);
}

void Ttut_frm::PlayVideo(const std::string& file_name) {
  // The file name is appended to app_dir as is, with no separator added.
  ui::RunHandler(dialogs_, [&] { mp_.Play(state_.app_dir + file_name, playback_); });
}

void Ttut_frm::Button1Click() { PlayVideo("loadupdate.wmv"); }
void Ttut_frm::Button2Click() { PlayVideo("checkupdate.wmv"); }
void Ttut_frm::Button3Click() { PlayVideo("applyupdate.wmv"); }
// Ends the modal display only; the player is left as it is.
void Ttut_frm::exit_butClick() { done_ = true; }

LRESULT CALLBACK Ttut_frm::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = WrapperOf<Ttut_frm>(hwnd, message, lparam);
  if (self != nullptr) {
    if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
      switch (LOWORD(wparam)) {
        case kButton1: self->Button1Click(); break;
        case kButton2: self->Button2Click(); break;
        case kButton3: self->Button3Click(); break;
        case kExitBut:
        // Esc reaches here as IDCANCEL through RunModal's IsDialogMessageW and ends the window
        // just as Close does.
        case IDCANCEL: self->exit_butClick(); break;
        default: break;
      }
      return 0;
    }
    if (message == WM_CLOSE) {
      self->exit_butClick();
      return 0;
    }
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace qx::win32ui
