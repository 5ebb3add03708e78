/*
 * Decides whether the patch command may go on. One pair of functions looks for an unfinished POS
 * update in update.dbf. FirstStop walks the version and weekend rules in a fixed order and returns
 * the first stop message. CheckPatchRules shows that message and, for a click, sends the window to
 * the tray.
 */
#include "commands/patch_rules.h"

#include <chrono>
#include <string>

#include "core/dbf_table.h"
#include "core/pos_tables.h"
#include "update/check_steps.h"

namespace qx {
namespace {

constexpr const char* kPendingUpdateText =
    "I can not download any update because you have not completed the previous update. "
    "Please start Vintaro POS, after that update is complete you can try again.";
constexpr const char* kWeekendWarning =
    "It is not advised to run updates on Friday, Saturday or Sunday.\r"
    "If you have an override code you can download the update.";
constexpr const char* kWrongCode = "Sorry , that is not the right code.";

// These follow DayOfWeek's numbering, not tm_wday's, which counts Sunday as 0.
constexpr int kSunday = 1;
constexpr int kFriday = 6;
constexpr int kSaturday = 7;

// The message of the first rule that stops, or empty text.
std::string FirstStop(PatchEntry entry, const SharedState& shared, const UpdateState& u,
                      DialogPort& dialogs, const Clock& clock, const MonthNames& month_names) {
  const bool click = entry == PatchEntry::Click;

  // The click entry stops at party_stop itself, the right button only above it: with party_stop
  // 300, local 300 stops a click but not a right-button press.
  if (shared.sys_type == 2 &&
      (click ? u.local_version_no >= u.party_stop : u.local_version_no > u.party_stop)) {
    return "Party/Smoke software can only be updated to version " + std::to_string(u.party_stop) +
           ".";
  }
  if (!click && shared.sys_type == 1 && u.local_version_no <= kLiquorReq) {
    return "This update can not be applied becoause you must be running  version " +
           std::to_string(kLiquorReq) + ", call tech support.";
  }
  if (u.local_version_no < kPatchVersionFloor) {
    return click ? "The patch only applies to version 2.6.0 or higher."
                 : "The patch option only applies to version 2.6.0 or higher.";
  }
  const int day = DayOfWeek(clock);
  if (day == kFriday || day == kSaturday || day == kSunday) {
    dialogs.ShowMessage(kWeekendWarning);
    // The warning box is shown here directly; only a wrong override code becomes the returned stop
    // message, which CheckPatchRules shows later.
    if (!WeekendOverride(dialogs, clock, month_names)) return kWrongCode;
  }
  return {};
}

}  // namespace

bool PendingUpdateExists(const SharedState& shared) {
  return UpdateTableExists(shared) && CountUpdateRecords(shared) > 0;
}

bool PendingUpdateStops(const SharedState& shared, DialogPort& dialogs) {
  if (!UpdateTableExists(shared)) return false;
  // Open while the operator reads the message; closed when it is dismissed.
  const DbfTable table = OpenUpdateTable(shared);
  // An empty table stops nothing, and the command goes on.
  if (table.RecordCount() <= 0) return false;
  dialogs.ShowMessagePos(kPendingUpdateText);
  return true;
}

int DayOfWeek(const Clock& clock) {
  using namespace std::chrono;
  const std::tm now = clock.Now();
  const year_month_day date{year{now.tm_year + 1900}, month{static_cast<unsigned>(now.tm_mon + 1)},
                            day{static_cast<unsigned>(now.tm_mday)}};
  // An impossible calendar date falls back on tm_wday, shifted by one to the same numbering.
  if (!date.ok()) return now.tm_wday + 1;
  // c_encoding gives 0 for Sunday, so a Friday, encoding 5, returns 6.
  return static_cast<int>(weekday{sys_days{date}}.c_encoding()) + 1;
}

bool CheckPatchRules(PatchEntry entry, const SharedState& shared, const UpdateState& update,
                     WindowPort& window, const Clock& clock, const MonthNames& month_names) {
  const std::string stop = FirstStop(entry, shared, update, window, clock, month_names);
  if (stop.empty()) return true;
  window.ShowMessage(stop);
  if (entry == PatchEntry::Click) window.HideToTray();
  return false;
}

}  // namespace qx
