/*
 * Turns UTF-8 path text into a filesystem path or an open C file, widening it on Windows so that
 * the narrow code page never reads it.
 */
#include "update/local_file.h"

#ifdef _WIN32
#include "platform/utf8.h"
#endif

namespace qx {

std::filesystem::path LocalPath(const std::string& utf8_path) {
#ifdef _WIN32
  // The u8string form makes the path read as UTF-8 whatever the narrow code page is.
  return std::filesystem::path(std::u8string(utf8_path.begin(), utf8_path.end()));
#else
  return std::filesystem::path(utf8_path);
#endif
}

FilePtr OpenLocalFile(const std::string& utf8_path, const char* mode) {
#ifdef _WIN32
  const std::u16string wide_path = Utf8ToUtf16(utf8_path);
  std::wstring wmode;
  // Each byte of the mode becomes one wide character, which holds for ASCII modes such as "rb".
  for (const char* m = mode; *m != '\0'; ++m) wmode.push_back(static_cast<wchar_t>(*m));
  return FilePtr(_wfopen(reinterpret_cast<const wchar_t*>(wide_path.c_str()), wmode.c_str()));
#else
  return FilePtr(std::fopen(utf8_path.c_str(), mode));
#endif
}

}  // namespace qx
