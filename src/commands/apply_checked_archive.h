#pragma once
// The right-button entry of "Apply &Patch": installs, afresh, the archive the
// last update check or patch click chose, without reading the POS tables or
// the manifest; offered also when the POS already runs that version.
#include "commands/patch_entry.h"
#include "commands/weekend_override.h"
#include "core/app_state.h"
#include "core/clock.h"
#include "core/window_port.h"
#include "update/update_server.h"

namespace qx {

// Failures as for the click entry; no stop hides the window.
PatchEnd ApplyCheckedArchive(AppState& state, WindowPort& window, const UpdateServer& server,
                             const Clock& clock, const MonthNames& month_names);

}  // namespace qx
