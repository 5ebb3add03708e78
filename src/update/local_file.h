#pragma once
// Paths of this machine kept as UTF-8 text, opened and renamed without
// the system's narrow code page getting in the way on Windows.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace qx {

std::filesystem::path LocalPath(const std::string& utf8_path);

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// fopen with a UTF-8 path; null when it cannot be opened.
FilePtr OpenLocalFile(const std::string& utf8_path, const char* mode);

}  // namespace qx
