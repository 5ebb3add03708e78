#pragma once
// The rules that may stop the patch command before it fetches anything.
#include <cstdint>

#include "commands/patch_entry.h"
#include "commands/weekend_override.h"
#include "core/app_state.h"
#include "core/clock.h"
#include "core/window_port.h"

namespace qx {

// Lowest POS version the patch applies to (2.6.0).
inline constexpr std::int32_t kPatchVersionFloor = 260;

// True when update.dbf is in the POS folder and holds more than 0 records.
// When the file is missing the table is not opened.
bool PendingUpdateExists(const SharedState& shared);

// The click entry's first step. When the POS has an update to finish, tells
// the operator at the dialog anchor, with update.dbf kept open until the
// message is dismissed, and returns true: the command stops.
bool PendingUpdateStops(const SharedState& shared, DialogPort& dialogs);

// Sunday = 1, Monday = 2, ... Saturday = 7, from the clock's calendar date.
int DayOfWeek(const Clock& clock);

// The Party/Smoke ceiling, the liquor floor (right-button entry only), the
// version floor and the weekend rule, in this order, on sys_type,
// local_version_no, party_stop and liquor_req. At the first rule that
// stops: its message at the default placement, then for the click entry
// HideToTray; false. True when no rule stops.
bool CheckPatchRules(PatchEntry entry, const SharedState& shared, const UpdateState& update,
                     WindowPort& window, const Clock& clock, const MonthNames& month_names);

}  // namespace qx
