// The record is a named, page-file-backed file mapping of 8 bytes; the
// system removes it when its last handle closes. Starts and leavings take a
// named mutex beside it, so the count is never updated by two at once.
//
// The stored handle is a hidden top-level window that the guard creates for
// the application. A refused start restores (when minimised) and activates
// that window; its activation posts itself a message that hides it again and
// calls the activation handler, which shows the main window.
#include <windows.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/instance_guard.h"
#include "platform/qx_error.h"
#include "platform/win32/system_message.h"
#include "platform/win32/utf16.h"

namespace qx::platform {
namespace {

constexpr wchar_t kWindowClass[] = L"QxUpdateApplicationWindow";
constexpr UINT kActivationMessage = WM_APP + 1;
// Kernel objects share one namespace: the mutex needs a name of its own.
constexpr wchar_t kStartMutexSuffix[] = L"#start";

std::string SystemErrorText(DWORD code) {
  return SystemMessage(code) + " (system error " + std::to_string(code) + ")";
}

[[noreturn]] void RaiseSystemError(DWORD code) { throw QxError(SystemErrorText(code)); }

// Window handles are 32-bit values that 32- and 64-bit processes share;
// widening sign-extends them.
HWND ToWindow(std::uint32_t handle) {
  return reinterpret_cast<HWND>(static_cast<LONG_PTR>(static_cast<LONG>(handle)));
}

std::uint32_t FromWindow(HWND window) {
  return static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(window));
}

InstanceRecord LoadRecord(const void* view) {
  std::array<unsigned char, kInstanceRecordSize> bytes{};
  std::memcpy(bytes.data(), view, bytes.size());
  return DecodeInstanceRecord(bytes);
}

void StoreRecord(void* view, const InstanceRecord& record) {
  const auto bytes = EncodeInstanceRecord(record);
  std::memcpy(view, bytes.data(), bytes.size());
}

// Held while a start reads and updates the record, and while a process
// leaves. A holder that died leaves it abandoned; the next waiter owns it.
class StartMutex {
 public:
  explicit StartMutex(const std::wstring& mapping_name) {
    handle_ = CreateMutexW(nullptr, FALSE, (mapping_name + kStartMutexSuffix).c_str());
    if (handle_ == nullptr) RaiseSystemError(GetLastError());
    const DWORD waited = WaitForSingleObject(handle_, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
      const DWORD code = GetLastError();
      CloseHandle(handle_);
      RaiseSystemError(code);
    }
  }
  StartMutex(const StartMutex&) = delete;
  StartMutex& operator=(const StartMutex&) = delete;
  ~StartMutex() {
    ReleaseMutex(handle_);
    CloseHandle(handle_);
  }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace

struct ActivationWindow {
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* guard = reinterpret_cast<InstanceGuard*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
      case WM_ACTIVATE:
        if (LOWORD(wparam) != WA_INACTIVE) PostMessageW(window, kActivationMessage, 0, 0);
        break;
      case WM_SHOWWINDOW:
        if (wparam != 0) PostMessageW(window, kActivationMessage, 0, 0);
        break;
      case kActivationMessage:
        // The window itself stays out of sight; the handler shows the main one.
        if (IsWindowVisible(window)) ShowWindow(window, SW_HIDE);
        if (guard != nullptr && guard->activation_handler_) {
          try {
            guard->activation_handler_();
          } catch (...) {
            // Nothing may cross the window procedure; the start is served.
          }
        }
        return 0;
      default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }
};

std::uint32_t InstanceGuard::ApplicationWindowHandle() {
  if (window_ == nullptr) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &ActivationWindow::Procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = kWindowClass;
    RegisterClassExW(&window_class);  // fails harmlessly when already registered
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"QX Updater", WS_POPUP, 0, 0, 0, 0,
                              nullptr, nullptr, instance, this);
  }
  return FromWindow(static_cast<HWND>(window_));
}

bool InstanceGuard::ActivatePreviousInstance(std::uint32_t own_window, int max_instances) {
  mapping_name_ = MappingNameOf(exe_path_);
  hand_over_token_ = TakeHandOverToken();
  const std::wstring name = ToWide(mapping_name_);
  std::uint32_t registered = 0;
  try {
    StartMutex lock(name);
    HANDLE created = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        static_cast<DWORD>(kInstanceRecordSize), name.c_str());
    if (created == nullptr) RaiseSystemError(GetLastError());
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      // The first instance.
      void* view = MapViewOfFile(created, FILE_MAP_ALL_ACCESS, 0, 0, kInstanceRecordSize);
      if (view == nullptr) {
        const DWORD code = GetLastError();
        CloseHandle(created);
        RaiseSystemError(code);
      }
      mapping_ = created;
      view_ = view;
      StoreRecord(view_, InstanceRecord{own_window, 1});
      return false;
    }

    // The record exists. Opened by name before the first handle closes, so
    // it cannot vanish in between.
    HANDLE opened = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
    CloseHandle(created);
    if (opened == nullptr) {
      instance_counted_ = false;
      return true;
    }
    mapping_ = opened;
    view_ = MapViewOfFile(opened, FILE_MAP_ALL_ACCESS, 0, 0, kInstanceRecordSize);
    if (view_ == nullptr) {
      // Reported as a record that could not be created.
      const DWORD code = GetLastError();
      CloseHandle(mapping_);
      mapping_ = nullptr;
      RaiseSystemError(code);
    }
    const InstanceRecord current = LoadRecord(view_);
    if (current.instance_count < max_instances || AdmitByHandOver()) {
      StoreRecord(view_, InstanceRecord{own_window, current.instance_count + 1});
      return false;
    }
    instance_counted_ = false;
    registered = current.window_handle;
  } catch (...) {
    instance_counted_ = false;
    throw;
  }

  // Refused: the record stays as it is; the registered instance comes forward.
  const HWND window = ToWindow(registered);
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  SetForegroundWindow(window);
  return true;
}

void InstanceGuard::ReleaseInstance() noexcept {
  if (mapping_ == nullptr && view_ == nullptr) return;
  std::optional<StartMutex> lock;
  try {
    lock.emplace(ToWide(mapping_name_));
  } catch (...) {
    // Leave without the lock rather than stay counted.
  }
  if (instance_counted_ && view_ != nullptr) {
    InstanceRecord record = LoadRecord(view_);
    record.instance_count =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(record.instance_count) - 1U);
    StoreRecord(view_, record);
  }
  if (view_ != nullptr) UnmapViewOfFile(view_);
  if (mapping_ != nullptr) CloseHandle(mapping_);
  view_ = nullptr;
  mapping_ = nullptr;
}

int InstanceGuard::ActivationDescriptor() const { return -1; }

void InstanceGuard::ServeActivationRequest() {}

std::string InstanceRecordLocation(std::string_view mapping_name) { return std::string(mapping_name); }

std::optional<InstanceRecord> ReadInstanceRecord(std::string_view mapping_name) {
  const std::wstring name = ToWide(mapping_name);
  HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
  if (mapping == nullptr) return std::nullopt;
  std::optional<InstanceRecord> record;
  if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kInstanceRecordSize)) {
    record = LoadRecord(view);
    UnmapViewOfFile(view);
  }
  CloseHandle(mapping);
  return record;
}

}  // namespace qx::platform
