#pragma once
#include <optional>
#include <string>

namespace qx::platform {

// The FileVersion text (block StringFileInfo\040904E4, trimmed of blanks and
// control characters) as the system's version-resource functions give it for
// the file at `host_path`; empty text when they find none. std::nullopt where
// the system has no such facility and the caller must read the file itself.
std::optional<std::string> SystemFileVersionText(const std::string& host_path);

}  // namespace qx::platform
