/*
 * Reads at most `limit` bytes of a regular file in 64 KiB pieces, records whether more bytes
 * followed, and reports a size no smaller than what was read.
 */
#include "core/file_head.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace qx {

std::optional<FileHead> ReadFileHead(const std::string& path, std::size_t limit) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p(std::u8string(path.begin(), path.end()));
  if (path.empty() || !fs::is_regular_file(p, ec)) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  FileHead head;
  head.size = fs::file_size(p, ec);
  if (ec) head.size = 0;

  // Read in pieces rather than trusting the size: the file may grow or
  // shrink while it is read.
  head.bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(head.size, limit)));
  constexpr std::size_t kPiece = 64 * 1024;
  while (head.bytes.size() < limit) {
    const std::size_t at = head.bytes.size();
    const std::size_t want = std::min(kPiece, limit - at);
    head.bytes.resize(at + want);
    in.read(head.bytes.data() + at, static_cast<std::streamsize>(want));
    // The buffer grows by a whole piece, then shrinks to what arrived: a 10-byte file reads 10 of
    // 65536.
    head.bytes.resize(at + static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    if (!in) break;  // end of file
  }
  if (head.bytes.size() == limit && in) {
    // Reached only after exactly `limit` bytes without end of file; a peek shows whether a byte
    // follows.
    head.cut = in.peek() != std::ifstream::traits_type::eof();
    if (in.bad()) return std::nullopt;
  }
  // A failed or stale size is raised: size 0 with 1048576 bytes read and `cut` gives 1048577.
  head.size = std::max<std::uint64_t>(head.size, head.bytes.size() + (head.cut ? 1 : 0));
  return head;
}

}  // namespace qx
