/*
 * Recognises the temporary names that staged files are written under, so leftovers of an
 * interrupted run can be told apart from other files.
 */
#include <string_view>

#include "platform/staged_file.h"

namespace qx::platform {

bool IsStagedTempName(std::string_view name) {
  constexpr std::string_view kHead = ".qx";
  constexpr std::string_view kTail = ".part";
  constexpr std::size_t kDigits = 12;
  // 3 + 12 + 5: only names of exactly 20 characters can match.
  if (name.size() != kHead.size() + kDigits + kTail.size()) return false;
  if (name.substr(0, kHead.size()) != kHead || name.substr(name.size() - kTail.size()) != kTail) {
    return false;
  }
  for (const char c : name.substr(kHead.size(), kDigits)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace qx::platform
