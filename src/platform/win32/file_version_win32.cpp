#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "platform/file_version.h"
#include "platform/win32/utf16.h"

namespace qx::platform {

std::optional<std::string> SystemFileVersionText(const std::string& host_path) {
  const std::wstring path = ToWide(host_path);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return std::string();  // no resource, missing or unreadable file

  // Zero-filled, so a read that stops short leaves nothing the lookup could
  // mistake for data; the read's own result is not needed beyond that.
  std::vector<unsigned char> info(size, 0);
  GetFileVersionInfoW(path.c_str(), 0, size, info.data());

  void* value = nullptr;
  UINT units = 0;
  if (!VerQueryValueW(info.data(), L"\\StringFileInfo\\040904E4\\FileVersion", &value, &units) ||
      value == nullptr || units == 0) {
    return std::string();
  }
  // The value is a NUL-terminated string inside the buffer; never read past
  // the buffer even if its terminator is missing.
  const auto* at = static_cast<const unsigned char*>(value);
  if (at < info.data() || at >= info.data() + info.size()) return std::string();
  const auto* text = static_cast<const wchar_t*>(value);
  const std::size_t room = static_cast<std::size_t>(info.data() + info.size() - at) / sizeof(wchar_t);
  std::size_t len = 0;
  while (len < room && text[len] != L'\0') ++len;

  // Trim blanks and control characters (every code up to the space) at both ends.
  std::size_t first = 0;
  while (first < len && text[first] <= L' ') ++first;
  while (len > first && text[len - 1] <= L' ') --len;
  return ToUtf8(std::wstring_view(text + first, len - first));
}

}  // namespace qx::platform
