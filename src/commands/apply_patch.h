#pragma once
// The click entry of "Apply &Patch": the POS must have no update to finish;
// the manifest and notes are fetched afresh, the rules applied, the newest
// full-update archive fetched into the update folder (a copy already there is
// used) and, once the operator confirms, unpacked over the POS drive.
#include "commands/patch_entry.h"
#include "commands/weekend_override.h"
#include "core/app_state.h"
#include "core/clock.h"
#include "core/window_port.h"
#include "update/update_server.h"

namespace qx {

// Transfer, folder and extraction failures, and a POS executable without a
// numeric version, raise QxError and end the command where they happen; a
// failed log-on ends it quietly (its text shown only in debug mode).
PatchEnd ApplyNewestUpdate(AppState& state, WindowPort& window, const UpdateServer& server,
                           const Clock& clock, const MonthNames& month_names);

}  // namespace qx
