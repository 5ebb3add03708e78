#pragma once
#include <string>

#include "platform/pos_path.h"

namespace qx {

// The FileVersion string of an executable's version resource, block
// StringFileInfo\040904E4 only, trimmed of blanks and control characters.
// Empty text on every problem (missing file, no resource, other block).
std::string GetFileVersionText(const std::string& host_path);
// The same for a path spelled as the settings keep it, resolved for this machine.
std::string GetFileVersionText(const PosPath& path);

}  // namespace qx
