#pragma once
// What the operator is told when a command could not log on to the update
// server. Without it a failed check reads as if nothing were new: the
// message panel kept the text of the last check and the tray said nothing.
#include <string>

#include "core/window_port.h"

namespace qx {

// The panel is narrow: the short text there, the advice in the balloon.
inline constexpr const char* kServerNotReached = "The update server could not be reached.";
inline constexpr const char* kServerNotReachedNotice =
    "The update server could not be reached. Check the Internet connection, then choose "
    "Check Only.";

// A tray balloon while the window is in the tray, the message panel when it
// is up. The log-on error itself stays a debug-mode box.
void ReportServerNotReached(WindowPort& window);

}  // namespace qx
