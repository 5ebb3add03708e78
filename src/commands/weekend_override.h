#pragma once
// The support override prompt of the weekend rule.
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "core/dialog_port.h"

namespace qx {

inline constexpr const char* kMasterOverrideCode = "QRT#7364";

// Today's support code: a fixed constant minus a checksum of the date written
// as month abbreviation, four-digit year, two-digit day, two-digit month
// (Mar20240503). The checksum adds the low eight bits of each UTF-16 code unit.
std::string DailyOverrideCode(const std::tm& date, std::string_view month_abbrev);

using MonthNames = std::function<std::string(int month)>;

// Asks for the code; true when it equals today's code or the master code,
// compared exactly. The date is taken before the prompt opens.
bool WeekendOverride(DialogPort& dialogs, const Clock& clock, const MonthNames& month_names);
bool WeekendOverride(DialogPort& dialogs, const Clock& clock);

}  // namespace qx
