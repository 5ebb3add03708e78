#pragma once
// Version numbers: a dotted version with its dots removed, read as a signed
// 32-bit decimal integer (2.9.5 is 295).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qx {

// The text without its '.' characters, in order.
std::string StripDots(std::string_view text);

// Strict decimal conversion: optional sign, then digits only, within the
// signed 32-bit range. nullopt on empty text, letters, blanks or overflow.
std::optional<std::int32_t> ParseDecimalInt32(std::string_view text);

}  // namespace qx
