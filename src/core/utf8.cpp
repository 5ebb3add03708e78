/*
 * Converts between UTF-8, UTF-16 code units and UTF-16 held as bytes, putting U+FFFD in place of
 * malformed input rather than failing. DecodeAt is the one UTF-8 reader behind Utf8ToUtf16 and
 * Utf8PrefixWithinUtf16Units, so a prefix length matches what the conversion produces. AppendUtf8
 * is the encoder behind the UTF-16 to UTF-8 direction. IsValidUtf8 keeps the same well-formedness
 * rules but stops at the first fault.
 */
#include "core/utf8.h"

#include <cstdint>

namespace qx {

namespace {

// One character of UTF-8 text at `i`: its code point and the bytes it
// takes. A byte that does not start a well-formed sequence is one byte
// standing for U+FFFD.
struct Decoded {
  char32_t code_point;
  std::size_t length;
};

Decoded DecodeAt(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) return {b0, 1};
  std::size_t need = 0;
  std::uint32_t cp = 0;
  std::uint32_t min = 0;
  // Continuation bytes 0x80 to 0xBF and bytes 0xF8 and above match no lead pattern, leave need at
  // 0 and so fail at once.
  if ((b0 & 0xE0) == 0xC0) { need = 1; cp = b0 & 0x1Fu; min = 0x80; }
  else if ((b0 & 0xF0) == 0xE0) { need = 2; cp = b0 & 0x0Fu; min = 0x800; }
  else if ((b0 & 0xF8) == 0xF0) { need = 3; cp = b0 & 0x07u; min = 0x10000; }
  bool ok = need > 0;
  for (std::size_t k = 1; ok && k <= need; ++k) {
    // A sequence cut short uses up only its lead byte; each continuation byte after it then comes
    // back alone as another U+FFFD, so "E2 82" at the end of the text gives two.
    if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) {
      ok = false;
    } else {
      cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
  }
  // min rejects overlong forms: C0 80 builds 0, which is below 0x80, and becomes U+FFFD rather
  // than a NUL.
  if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
  if (!ok) return {0xFFFD, 1};
  return {cp, need + 1};
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Each byte yields at most one unit, and a four-byte sequence yields two, so the output never
  // outgrows this reserve.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const Decoded d = DecodeAt(text, i);
    char32_t cp = d.code_point;
    // U+1F600 becomes 0xF600 after the subtraction, giving the high unit 0xD800 + 0x3D = 0xD83D
    // and the low unit 0xDC00 + 0x200 = 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += d.length;
  }
  return out;
}

std::size_t Utf8PrefixWithinUtf16Units(std::string_view text, std::size_t max_units) {
  std::size_t i = 0;
  std::size_t units = 0;
  while (i < text.size()) {
    const Decoded d = DecodeAt(text, i);
    units += d.code_point >= 0x10000 ? 2 : 1;
    // Units are counted before the bytes are taken, so a character that would pass the limit is
    // left out whole: "a" followed by U+1F600 with max_units 2 gives 1.
    if (units > max_units) break;
    i += d.length;
  }
  return i;
}

std::string Utf8ToUtf16Bytes(std::string_view text, bool little_endian) {
  std::string out;
  out.reserve(text.size() * 2);
  for (const char16_t u : Utf8ToUtf16(text)) {
    const char lo = static_cast<char>(u & 0xFF);
    const char hi = static_cast<char>(u >> 8);
    out.push_back(little_endian ? lo : hi);
    out.push_back(little_endian ? hi : lo);
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // A high surrogate pairs up only when a low one follows it directly. Otherwise the unit alone
    // becomes U+FFFD and the next unit is read afresh.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::string Utf16BytesToUtf8(std::string_view bytes, std::size_t start, bool little_endian) {
  std::u16string units;
  std::size_t i = start;
  // A start past the last byte reads no units at all; a single byte left over is handled as the
  // odd last byte.
  for (; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(static_cast<char16_t>(little_endian ? (a | (b << 8)) : ((a << 8) | b)));
  }
  std::string out = Utf16ToUtf8(units);
  if (i < bytes.size()) AppendUtf8(out, 0xFFFD);
  return out;
}

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1Fu;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0Fu;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07u;
    } else {
      return false;
    }
    // i is below s.size() here, so the subtraction cannot wrap, and too few bytes left for the
    // sequence fails.
    if (s.size() - i < len) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    // The lower bounds reject overlong forms, as DecodeAt's min does.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      return false;
    }
    i += len;
  }
  return true;
}

}  // namespace qx
