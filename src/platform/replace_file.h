#pragma once
// Replacing a small file so that a crash or a full disk never leaves it cut
// short: the new content goes to a temporary file in the same folder, is
// flushed to the disk, and is then renamed over the original.
#include <string>
#include <string_view>

namespace qx::platform {

// Puts `bytes` in place of the file at `path` (UTF-8), creating it when
// missing. A symbolic link is followed to its target, so the link stays a
// link. An existing file keeps its permission bits (and, where allowed, its
// owner). A file whose owner-write permission is clear, or that is not a
// regular file, is refused. False on any failure; the original is then as
// it was and no temporary file is left behind.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

}  // namespace qx::platform
