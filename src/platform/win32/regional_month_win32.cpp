/*
 * Gives the abbreviated name of a month from 1 to 12 in the user's locale, in UTF-8, or empty text
 * for any other month or on failure.
 */
#include <windows.h>

#include <string>

#include "platform/regional_month.h"
#include "platform/win32/utf16.h"

namespace qx::platform {

std::string RegionalMonthAbbrev(int month) {
  if (month < 1 || month > 12) return {};
  wchar_t buf[80] = {};
  const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT,
                                static_cast<LCTYPE>(LOCALE_SABBREVMONTHNAME1 + month - 1), buf, 80);
  if (n <= 1) return {};
  // n counts the terminator, which is dropped.
  return ToUtf8(std::wstring(buf, static_cast<std::size_t>(n - 1)));
}

}  // namespace qx::platform
