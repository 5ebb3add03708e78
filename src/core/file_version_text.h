#pragma once
#include <string>

namespace qx {

// The FileVersion string of an executable's version resource, block
// StringFileInfo\040904E4 only, trimmed of blanks and control characters.
// Empty text on every problem (missing file, no resource, other block).
// `path` is spelled as the settings keep it; it is resolved for this machine.
std::string GetFileVersionText(const std::string& path);

}  // namespace qx
