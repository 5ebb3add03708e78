/*
 * Gives the abbreviated month name from the user's LC_TIME setting, read through a locale made
 * just for this call, and falls back to the C names when that locale cannot be made.
 */
#include <langinfo.h>
#include <locale.h>

#include <string>

#include "platform/regional_month.h"

namespace qx::platform {

std::string RegionalMonthAbbrev(int month) {
  static const char* const kC[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (month < 1 || month > 12) return {};
  // The user's LC_TIME, independent of the process's current locale.
  locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) return kC[month - 1];
  std::string name = nl_langinfo_l(static_cast<nl_item>(ABMON_1 + month - 1), loc);
  freelocale(loc);
  // An empty name from the user's locale also falls back to the C name.
  return name.empty() ? std::string(kC[month - 1]) : name;
}

}  // namespace qx::platform
