#pragma once
// Paths of this machine are kept as UTF-8 text. These are the only places
// where such text becomes a path object or an open file and back, so that on
// Windows every path reaches the system through its wide-character
// functions and never through the narrow code page.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace qx {

// The separator this machine's own paths use.
#ifdef _WIN32
inline constexpr char kPathSep = '\\';
#else
inline constexpr char kPathSep = '/';
#endif

std::filesystem::path PathFromUtf8(std::string_view text);
std::string PathToUtf8(const std::filesystem::path& path);

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// fopen with a UTF-8 path; null when it cannot be opened.
FilePtr OpenFile(const std::string& utf8_path, const char* mode);

}  // namespace qx
