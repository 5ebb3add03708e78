#pragma once
// Whether a file is a whole ZIP archive: its central directory is there and
// consistent (a transfer cut short has none), and, when asked, every entry's
// data reads back to the size and CRC-32 its header gives; that costs one
// read of the archive with every entry inflated.
#include <functional>
#include <string>

namespace qx {

enum class ArchiveCheck {
  kDirectory,     // the central directory, consistent with the local headers
  kEveryEntry,    // that, and every entry read back
};

// Empty text when the archive at `path` (a path of this machine) passes
// `check`; otherwise why not, for a message. `keep_alive` (may be empty) is
// called now and then while it reads.
std::string WholeArchiveProblem(const std::string& path, ArchiveCheck check = ArchiveCheck::kEveryEntry,
                                const std::function<void()>& keep_alive = {});

}  // namespace qx
