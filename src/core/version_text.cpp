/*
 * Two helpers turn a dotted version into a number: StripDots drops every '.', and
 * ParseDecimalInt32 reads the rest strictly, so "2.9.5" becomes 295.
 */
#include "core/version_text.h"

#include <limits>

namespace qx {

std::string StripDots(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '.') out.push_back(c);
  }
  return out;
}

std::optional<std::int32_t> ParseDecimalInt32(std::string_view text) {
  if (text.empty()) return std::nullopt;
  bool negative = false;
  std::size_t i = 0;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // The bound is one above the maximum so that "-2147483648" can reach the minimum; an unsigned
    // "2147483648" also passes here but fails the range test below.
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace qx
