/*
 * Computes the day's support code from the local date and a month abbreviation, then asks for a
 * code in an input box and accepts an exact match with that code or the master code. The
 * two-argument form takes the abbreviation from the regional settings.
 */
#include "commands/weekend_override.h"

#include <cstdint>
#include <cstdio>

#include "platform/regional_month.h"
#include "platform/utf8.h"

namespace qx {
namespace {

// Support staff compute the same code from the same constant.
constexpr std::int32_t kDailyCodeBase = 4817263;

}  // namespace

std::string DailyOverrideCode(const std::tm& date, std::string_view month_abbrev) {
  char digits[48];
  // tm_year counts from 1900 and tm_mon from 0, hence the corrections; the order is year, then
  // day, then month.
  std::snprintf(digits, sizeof digits, "%04d%02d%02d", date.tm_year + 1900, date.tm_mday,
                date.tm_mon + 1);
  std::string text(month_abbrev);
  text += digits;
  std::int32_t sum = 0;
  // Only the low byte of each unit counts, so a non-ASCII letter adds just that byte;
  // "Mar20240503" sums 77+97+114 = 288 for the letters and 400 for the digits, 688 in all.
  for (char16_t unit : Utf8ToUtf16(text)) sum += static_cast<std::int32_t>(unit & 0xFFu);
  return std::to_string(kDailyCodeBase - sum);
}

bool WeekendOverride(DialogPort& dialogs, const Clock& clock, const MonthNames& month_names) {
  // The month passed in is 1-based (tm_mon + 1), the same month the code itself is built from.
  const std::tm now = clock.Now();
  const std::string daily = DailyOverrideCode(now, month_names(now.tm_mon + 1));
  const auto entered = dialogs.InputBox("Weekend Override",
                                        "Enter the code you got from Vintaro POS support.", "");
  // A cancelled prompt is compared as an empty entry.
  const std::string code = entered.value_or(std::string());
  return code == daily || code == kMasterOverrideCode;
}

bool WeekendOverride(DialogPort& dialogs, const Clock& clock) {
  return WeekendOverride(dialogs, clock, platform::RegionalMonthAbbrev);
}

}  // namespace qx
