#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace qx {

// UTF-8 to UTF-16 code units; an invalid byte becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// The length in bytes of the longest run of whole characters at the start
// of `text` that Utf8ToUtf16 turns into at most `max_units` code units (an
// invalid byte counts as the one U+FFFD it becomes). A limit never splits a
// character, nor the surrogate pair of one.
std::size_t Utf8PrefixWithinUtf16Units(std::string_view text, std::size_t max_units);

// UTF-8 to UTF-16 code units held as bytes, without a byte-order mark.
std::string Utf8ToUtf16Bytes(std::string_view text, bool little_endian);

// UTF-16 code units to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// UTF-16 text held as bytes (after any byte-order mark, from `start`) to
// UTF-8; an odd last byte becomes U+FFFD.
std::string Utf16BytesToUtf8(std::string_view bytes, std::size_t start, bool little_endian);

// Appends one code point, encoded as UTF-8.
void AppendUtf8(std::string& out, char32_t code_point);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates
// or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace qx
