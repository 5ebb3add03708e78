/*
 * The running executable's full path in UTF-8, or empty text on failure.
 */
#include <windows.h>

#include <string>
#include <vector>

#include "platform/executable_path.h"
#include "platform/win32/utf16.h"

namespace qx::platform {

std::string OwnExecutablePath() {
  std::vector<wchar_t> buf(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    // A result equal to the buffer size means the path was cut short, so the buffer doubles and
    // the call repeats.
    if (n < buf.size()) return ToUtf8(std::wstring(buf.data(), n));
    buf.resize(buf.size() * 2);
  }
}

}  // namespace qx::platform
