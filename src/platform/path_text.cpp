/*
 * Converts between UTF-8 text and paths or open files, treating the bytes as UTF-8 through
 * u8string rather than the narrow system encoding.
 */
#include "platform/path_text.h"

#ifdef _WIN32
#include "platform/utf8.h"
#endif

namespace qx {

std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string PathToUtf8(const std::filesystem::path& path) {
  const std::u8string u = path.u8string();
  return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}

FilePtr OpenFile(const std::string& utf8_path, const char* mode) {
#ifdef _WIN32
  const std::u16string wide_path = Utf8ToUtf16(utf8_path);
  std::wstring wide_mode;
  // Mode letters are plain ASCII, so widening each char keeps them: "rb" becomes L"rb".
  for (const char* m = mode; *m != '\0'; ++m) wide_mode.push_back(static_cast<wchar_t>(*m));
  return FilePtr(_wfopen(reinterpret_cast<const wchar_t*>(wide_path.c_str()), wide_mode.c_str()));
#else
  return FilePtr(std::fopen(utf8_path.c_str(), mode));
#endif
}

}  // namespace qx
