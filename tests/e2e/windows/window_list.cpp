// Lists the visible top-level windows of the Wine session it runs in, with
// their child controls, one line each, for the end-to-end test to read what
// the utility shows (texts travel through WM_GETTEXT, which the system
// carries between processes):
//   W <hwnd> <pid> <x> <y> <w> <h> <class>\t<title>
//   C <hwnd> <id> <x> <y> <w> <h> <visible> <class>\t<text>
// Screen coordinates; line breaks in texts are written as "\n".
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  std::string out;
  for (char c : s) {
    if (c == '\r') continue;
    if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::wstring TextOf(HWND w) {
  wchar_t buffer[65536];
  DWORD_PTR got = 0;
  if (!SendMessageTimeoutW(w, WM_GETTEXT, 65536, reinterpret_cast<LPARAM>(buffer),
                           SMTO_ABORTIFHUNG, 2000, &got)) {
    return L"";
  }
  return std::wstring(buffer, static_cast<std::size_t>(got));
}

std::wstring ClassOf(HWND w) {
  wchar_t name[256] = {};
  GetClassNameW(w, name, 256);
  return name;
}

BOOL CALLBACK Child(HWND w, LPARAM) {
  RECT r{};
  GetWindowRect(w, &r);
  std::printf("C %llu %d %ld %ld %ld %ld %d %s\t%s\n",
              static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(w)), GetDlgCtrlID(w),
              r.left, r.top, r.right - r.left, r.bottom - r.top, IsWindowVisible(w) ? 1 : 0,
              Utf8(ClassOf(w)).c_str(), Utf8(TextOf(w)).c_str());
  return TRUE;
}

BOOL CALLBACK TopLevel(HWND w, LPARAM) {
  if (!IsWindowVisible(w)) return TRUE;
  RECT r{};
  GetWindowRect(w, &r);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  std::printf("W %llu %lu %ld %ld %ld %ld %s\t%s\n",
              static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(w)), pid, r.left, r.top,
              r.right - r.left, r.bottom - r.top, Utf8(ClassOf(w)).c_str(),
              Utf8(TextOf(w)).c_str());
  EnumChildWindows(w, &Child, 0);
  return TRUE;
}

}  // namespace

int main() {
  EnumWindows(&TopLevel, 0);
  std::fflush(stdout);
  return 0;
}
