#include "win32ui/message_box.h"

#include <commctrl.h>

#include <cwchar>
#include <map>

#include "platform/win32/utf16.h"

namespace qx::win32ui {
namespace {

// One per box being opened or open on this thread; boxes can nest (a timer
// tick's box inside a command's box), so the hook fills the innermost.
struct OpenBox {
  const BoxRequest* request = nullptr;
  std::optional<POINT> top_left;  // outlives the box: its subclass reads it
  HWND box = nullptr;
  bool closed_by_timer = false;
  OpenBox* outer = nullptr;
};

thread_local OpenBox* g_opening = nullptr;
thread_local HHOOK g_hook = nullptr;
thread_local std::map<UINT_PTR, OpenBox*> g_timers;

bool IsDialogClass(HWND window) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  return wcscmp(name, L"#32770") == 0;
}

// Holds the box at its place until it is shown: the box positions itself
// while it initialises, which may come after its first activation (a box
// that brings itself to the foreground is activated first).
LRESULT CALLBACK KeepPlace(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                           DWORD_PTR data) {
  const auto* at = reinterpret_cast<const POINT*>(data);
  if (message == WM_WINDOWPOSCHANGING) {
    auto* pos = reinterpret_cast<WINDOWPOS*>(lparam);
    if ((pos->flags & SWP_NOMOVE) == 0) {
      pos->x = at->x;
      pos->y = at->y;
    }
  } else if (message == WM_SHOWWINDOW && wparam != 0) {
    // From here the operator may move it.
    RemoveWindowSubclass(window, &KeepPlace, id);
    SetWindowPos(window, nullptr, at->x, at->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, &KeepPlace, id);
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

LRESULT CALLBACK WatchBoxes(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE && g_opening != nullptr && g_opening->box == nullptr) {
    HWND window = reinterpret_cast<HWND>(wparam);
    if (IsDialogClass(window)) {
      g_opening->box = window;
      if (g_opening->top_left) {
        const POINT* at = &*g_opening->top_left;
        SetWindowSubclass(window, &KeepPlace, 1, reinterpret_cast<DWORD_PTR>(at));
        SetWindowPos(window, nullptr, at->x, at->y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
    }
  }
  return CallNextHookEx(g_hook, code, wparam, lparam);
}

void CALLBACK TimeUp(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  const auto it = g_timers.find(timer);
  if (it == g_timers.end()) return;
  OpenBox* open = it->second;
  g_timers.erase(it);
  // Only the box this timer belongs to, and only while it is still up.
  if (open->box != nullptr && IsWindow(open->box)) {
    open->closed_by_timer = true;
    EndDialog(open->box, 0);
  }
}

}  // namespace

std::wstring BoxText(const std::string& text) {
  std::wstring out;
  const std::wstring w = platform::ToWide(text);
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (w[i] == L'\r') {
      out += L"\r\n";
      if (i + 1 < w.size() && w[i + 1] == L'\n') ++i;
    } else if (w[i] == L'\n') {
      out += L"\r\n";
    } else {
      out += w[i];
    }
  }
  return out;
}

BoxAnswer RunMessageBox(const BoxRequest& request) {
  OpenBox open;
  open.request = &request;
  open.top_left = request.top_left;
  open.outer = g_opening;
  g_opening = &open;
  const bool own_hook = g_hook == nullptr;
  if (own_hook) g_hook = SetWindowsHookExW(WH_CBT, &WatchBoxes, nullptr, GetCurrentThreadId());

  UINT_PTR timer = 0;
  if (request.timeout) {
    timer = SetTimer(nullptr, 0, static_cast<UINT>(request.timeout->count()), &TimeUp);
    if (timer != 0) g_timers[timer] = &open;
  }
  const int button = MessageBoxW(request.owner, BoxText(request.text).c_str(),
                                 platform::ToWide(request.title).c_str(), request.style);
  if (timer != 0 && g_timers.erase(timer) != 0) KillTimer(nullptr, timer);

  g_opening = open.outer;
  if (own_hook) {
    UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
  }
  BoxAnswer answer;
  answer.closed_by_timer = open.closed_by_timer;
  answer.button = open.closed_by_timer ? 0 : button;
  return answer;
}

}  // namespace qx::win32ui
