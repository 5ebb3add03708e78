#pragma once
// The first bytes of a file, at most a given number of them. Files that come
// from elsewhere (the server's manifest, notes and control file, a settings
// file someone edited) are read through this, so that a file of any size
// costs no more memory than the limit.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qx {

struct FileHead {
  std::string bytes;       // the whole file, or its first `limit` bytes
  bool cut = false;        // the file holds more than `bytes`
  std::uint64_t size = 0;  // the file's size when it was opened
};

// nullopt when `path` (UTF-8) is empty, missing, not a regular file or
// cannot be read.
std::optional<FileHead> ReadFileHead(const std::string& path, std::size_t limit);

}  // namespace qx
