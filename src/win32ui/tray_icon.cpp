/*
 * Keeps the icon's settings so that it can be added again, and tracks whether the shell accepted
 * it. Every call starts from Data(), which fills only the owner and the fixed id, so Add, Restore,
 * Remove and ShowBalloon all address the same icon.
 */
#include "win32ui/tray_icon.h"

#include <shellapi.h>

#include <cwchar>

#include "platform/win32/utf16.h"

namespace qx::win32ui {
namespace {
constexpr UINT kIconId = 1;

template <std::size_t N>
void CopyInto(wchar_t (&field)[N], const std::wstring& text) {
  // Longer text is cut, and the field always ends with a null: a 200-character tooltip keeps its
  // first 127 in the 128-wide szTip.
  wcsncpy(field, text.c_str(), N - 1);
  field[N - 1] = L'\0';
}
}  // namespace

TrayIcon::~TrayIcon() { Remove(); }

NOTIFYICONDATAW TrayIcon::Data() const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = owner_;
  data.uID = kIconId;
  return data;
}

void TrayIcon::Add(HWND owner, UINT callback_message, HICON icon, const std::string& tooltip) {
  owner_ = owner;
  callback_message_ = callback_message;
  icon_ = icon;
  tooltip_ = platform::ToWide(tooltip);
  Restore();
}

void TrayIcon::Restore() {
  NOTIFYICONDATAW data = Data();
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = callback_message_;
  data.hIcon = icon_;
  CopyInto(data.szTip, tooltip_);
  // With no notification area yet (a log-on still starting) the icon is
  // added when the shell announces itself.
  added_ = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
}

void TrayIcon::Remove() {
  // Nothing to delete when the shell never accepted the icon. This also lets the destructor run
  // after an explicit Remove.
  if (!added_) return;
  NOTIFYICONDATAW data = Data();
  Shell_NotifyIconW(NIM_DELETE, &data);
  added_ = false;
}

void TrayIcon::ShowBalloon(const std::string& title, const std::string& text) {
  // Recorded even when the shell rejects the change.
  last_balloon_ = text;
  NOTIFYICONDATAW data = Data();
  data.uFlags = NIF_INFO;
  CopyInto(data.szInfoTitle, platform::ToWide(title));
  CopyInto(data.szInfo, platform::ToWide(text));
  data.dwInfoFlags = NIIF_NONE;
  data.uTimeout = 10000;  // ignored since Vista: the system's display time
  Shell_NotifyIconW(NIM_MODIFY, &data);
}

}  // namespace qx::win32ui
