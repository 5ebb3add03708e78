#pragma once
// Turns a path as the settings keep it (c:\vintaro\vintaro.exe) into one this
// machine can open. On Windows it is used as it stands. Elsewhere the POS
// runs under Wine: a drive-letter path goes through the prefix's drive map
// ($WINEPREFIX, default ~/.wine, entry dosdevices/<drive>:), its components
// matched without regard to case as Windows would (FindSpelling); a path
// starting with '/' is used as it stands.
#include <string>

#include "platform/pos_path.h"

namespace qx::platform {

// UTF-8 text of a path of this machine.
std::string ToHostPath(const PosPath& path);

}  // namespace qx::platform
