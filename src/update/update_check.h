#pragma once
// The update check: the handler of "&Check Only", also run by the tray
// menu, the four-hour timer and the start-up check.
#include "core/app_state.h"
#include "core/window_port.h"
#include "update/update_context.h"

namespace qx {

inline constexpr std::int32_t kPatchThreshold = 295;
inline constexpr const char* kPatchArchive = "patch295.zip";
inline constexpr const char* kReleaseNotesFile = "relnote.txt";
inline constexpr const char* kPatchNotesFile = "patchnote.txt";

// Runs the check. A transfer or upload failure and a marker that cannot be
// written raise QxError and end the check where they happen; a failed logon
// ends it quietly (its text shown only in debug mode).
void check_butClick(AppState& state, WindowPort& window, const UpdateContext& context);

}  // namespace qx
