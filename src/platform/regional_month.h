#pragma once
#include <string>

namespace qx::platform {

// The abbreviated month name (1..12) of the user's regional settings, UTF-8.
std::string RegionalMonthAbbrev(int month);

}  // namespace qx::platform
