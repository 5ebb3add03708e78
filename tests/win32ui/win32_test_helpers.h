#pragma once
// Helpers of the Win32 window tests: a box or dialog runs its own modal
// loop on the test's thread, so a thread timer ticking inside that loop
// looks at it and answers it, as the operator would.
#include <windows.h>

#include <functional>
#include <string>

namespace qx::win32ui::test {

// The first visible top-level window of this thread of class `cls` (and,
// when given, of caption `title`), or null.
inline HWND FindThreadWindow(const wchar_t* cls, const wchar_t* title = nullptr) {
  struct Search {
    const wchar_t* cls;
    const wchar_t* title;
    HWND found;
  } search{cls, title, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        wchar_t name[64] = {}, caption[256] = {};
        GetClassNameW(w, name, 64);
        GetWindowTextW(w, caption, 256);
        if (IsWindowVisible(w) && wcscmp(name, s->cls) == 0 &&
            (s->title == nullptr || wcscmp(caption, s->title) == 0)) {
          s->found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The text of a box's message (its static control without an id of its own).
inline std::wstring BoxMessage(HWND box) {
  wchar_t text[1024] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 1024);
  return text;
}

// Presses a button of a dialog as its click would.
inline void PressButton(HWND dialog, int id) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Every `interval` ms while it lives (also inside modal loops of this
// thread), calls `tick` until it returns true.
class Ticker {
 public:
  Ticker(std::function<bool()> tick, UINT interval = 20) : tick_(std::move(tick)) {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, interval, &Ticker::OnTimer);
  }
  ~Ticker() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;
  bool done() const { return done_; }

 private:
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    Ticker* t = current_;
    if (t == nullptr || t->done_ || t->running_) return;
    t->running_ = true;
    t->done_ = t->tick_();
    t->running_ = false;
  }

  static inline thread_local Ticker* current_ = nullptr;
  std::function<bool()> tick_;
  UINT_PTR timer_ = 0;
  bool done_ = false;
  bool running_ = false;
};

// Answers the first message box that opens with `button`, keeping where it
// opened and what it said.
struct BoxAnswer {
  explicit BoxAnswer(int button)
      : ticker([this, button] {
          HWND box = FindThreadWindow(L"#32770");
          if (box == nullptr) return false;
          GetWindowRect(box, &rect);
          message = BoxMessage(box);
          PressButton(box, button);
          return true;
        }) {}
  RECT rect{};
  std::wstring message;
  Ticker ticker;
};

// Pumps this thread's messages for `milliseconds`.
inline void PumpFor(int milliseconds) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
  MSG msg;
  while (GetTickCount64() < end) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

}  // namespace qx::win32ui::test
