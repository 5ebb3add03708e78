#pragma once
// The click entry of "Apply &Patch": the POS must have no update to finish;
// the manifest and notes are fetched afresh, the rules applied, the newest
// full-update archive fetched into the update folder (a copy already there is
// used) and, once the operator confirms, unpacked over the POS drive.
#include "core/app_state.h"
#include "core/clock.h"
#include "core/weekend_override.h"
#include "core/window_port.h"
#include "update/update_context.h"

namespace qx {

inline constexpr const char* kApplyUpdateQuestion = "Download is complete\rApply the update now?";

// Transfer, folder and extraction failures, and a POS executable without a
// numeric version, raise QxError and end the command where they happen; a
// failed logon ends it quietly (its text shown only in debug mode).
void patch_butClick(AppState& state, WindowPort& window, const UpdateContext& context,
                    const Clock& clock, const MonthNames& month_names);
// With the system clock and the regional month names.
void patch_butClick(AppState& state, WindowPort& window, const UpdateContext& context);

}  // namespace qx
