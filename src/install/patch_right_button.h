#pragma once
// The right-button entry of "Apply &Patch": installs, afresh, the archive the
// last update check or patch click chose, without reading the POS tables or
// the manifest; offered also when the POS already runs that version.
#include "core/app_state.h"
#include "core/clock.h"
#include "core/weekend_override.h"
#include "core/window_port.h"
#include "update/update_context.h"

namespace qx {

enum class MouseButton { Left, Right, Middle };

inline constexpr const char* kApplyPatchQuestion = "Download is complete\rApply the patch now?";

// Acts only for the right button. Failures as for the click entry; no stop
// hides the window.
void patch_butMouseDown(AppState& state, WindowPort& window, const UpdateContext& context,
                        MouseButton button, const Clock& clock, const MonthNames& month_names);
// With the system clock and the regional month names.
void patch_butMouseDown(AppState& state, WindowPort& window, const UpdateContext& context,
                        MouseButton button);

}  // namespace qx
