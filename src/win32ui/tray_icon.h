#pragma once
// The notification-area icon (Shell_NotifyIconW): added for the whole run,
// its events sent to the owner window as `callback_message`, balloons
// without an icon.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace qx::win32ui {

class TrayIcon {
 public:
  TrayIcon() = default;
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  void Add(HWND owner, UINT callback_message, HICON icon, const std::string& tooltip);
  // Adds it again after the shell restarted (the "TaskbarCreated" message).
  void Restore();
  void Remove();
  void ShowBalloon(const std::string& title, const std::string& text);

  bool Added() const { return added_; }
  const std::string& LastBalloon() const { return last_balloon_; }

 private:
  NOTIFYICONDATAW Data() const;

  HWND owner_ = nullptr;
  UINT callback_message_ = 0;
  HICON icon_ = nullptr;
  std::wstring tooltip_;
  bool added_ = false;
  std::string last_balloon_;
};

}  // namespace qx::win32ui
