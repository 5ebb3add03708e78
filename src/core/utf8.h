#pragma once
#include <string>
#include <string_view>

namespace qx {

// UTF-8 to UTF-16 code units; an invalid byte becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace qx
