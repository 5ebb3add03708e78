#pragma once
// Reads the FileVersion text out of a file's version resource without any
// help from the system: the VS_VERSIONINFO blob of a PE image (PE32 and
// PE32+), or of an ELF file's ".qxversion" section, where our own Linux
// build keeps it. Every offset and length in the file is checked against
// its parent and the buffer; a hostile or truncated file gives empty text.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace qx {

// Files larger than this are not read: no executable we look at comes near it.
inline constexpr std::uintmax_t kVersionFileSizeCap = 256u * 1024u * 1024u;

// The VS_VERSIONINFO blob inside the bytes of a whole file, or an empty span
// when the file is neither a PE image with a version resource nor an ELF
// file with a ".qxversion" section.
std::span<const std::uint8_t> FindVersionInfo(std::span<const std::uint8_t> file);

// StringFileInfo\040904E4\FileVersion of a VS_VERSIONINFO blob (keys matched
// without regard to ASCII case), trimmed of leading and trailing blanks and
// control characters, as UTF-8. Empty text on every problem.
std::string FileVersionOfVersionInfo(std::span<const std::uint8_t> info);

// Both steps over the bytes of a whole file.
std::string FileVersionOfImage(std::span<const std::uint8_t> file);

// FileVersionOfImage of the regular file at `host_path` (of at most
// kVersionFileSizeCap bytes), reading only the parts the walk visits; empty
// text when it cannot be read.
std::string FileVersionOfFile(const std::string& host_path);

}  // namespace qx
