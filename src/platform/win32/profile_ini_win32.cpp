/*
 * Reads and writes values in an INI file through the Windows private-profile calls, converting
 * names and values between UTF-8 and UTF-16. Integers and booleans are stored as text. ReadInteger
 * parses the string with ParseProfileInteger and falls back to the default when the key is missing
 * or does not parse. ReadBool is ReadInteger compared with zero. Every write goes through
 * WriteString, which raises QxError when the system refuses it.
 */
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/profile_ini.h"
#include "platform/qx_error.h"
#include "platform/win32/utf16.h"

namespace qx::platform {
namespace {

// The reader's buffer: 2047 characters and the terminating zero.
constexpr DWORD kValueBufferChars = 2048;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An optional sign, then decimal digits within the 32-bit range, or "$"
// and up to eight hexadecimal digits taken as the 32-bit pattern they spell.
std::optional<std::int32_t> ParseProfileInteger(std::string_view text) {
  // "0x" is rewritten to the "$" form, so "0xFF" becomes "$FF", which is 255. A sign after "0x" is
  // refused, and a bare "0x" fails later as a non-digit.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
    std::string hex = "$";
    hex.append(text);
    return ParseProfileInteger(hex);
  }
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (!text.empty() && text[0] == '$') {
    text.remove_prefix(1);
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : text) {
      const int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    // Negation wraps, so "-$1" gives 0xFFFFFFFF, which is -1.
    if (negative) v = 0u - v;
    return static_cast<std::int32_t>(v);
  }
  if (text.empty()) return std::nullopt;
  std::int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    // Stopping past 2^31 keeps the loop from overflowing. 2147483648 gets through only so that
    // "-2147483648" can reach INT32_MIN; the positive value is refused below.
    if (v > std::int64_t{1} << 31) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

}  // namespace

ProfileIni::ProfileIni(std::string path) : path_(std::move(path)) {}

std::string ProfileIni::ReadString(const std::string& section, const std::string& key,
                                   const std::string& default_value) const {
  std::wstring buf(kValueBufferChars, L'\0');
  const DWORD n = GetPrivateProfileStringW(ToWide(section).c_str(), ToWide(key).c_str(),
                                           ToWide(default_value).c_str(), buf.data(),
                                           kValueBufferChars, ToWide(path_).c_str());
  // n counts the characters copied, without the terminator; longer values come back cut to 2047
  // characters.
  buf.resize(n);
  return ToUtf8(buf);
}

std::int32_t ProfileIni::ReadInteger(const std::string& section, const std::string& key,
                                     std::int32_t default_value) const {
  // An empty default makes a missing key parse as nothing, so `default_value` is returned; the
  // same happens for text such as "yes".
  return ParseProfileInteger(ReadString(section, key, "")).value_or(default_value);
}

bool ProfileIni::ReadBool(const std::string& section, const std::string& key,
                          bool default_value) const {
  // Any nonzero number is true; text that is not a number keeps the default.
  return ReadInteger(section, key, default_value ? 1 : 0) != 0;
}

void ProfileIni::WriteString(const std::string& section, const std::string& key,
                             const std::string& value) {
  if (!WritePrivateProfileStringW(ToWide(section).c_str(), ToWide(key).c_str(),
                                  ToWide(value).c_str(), ToWide(path_).c_str())) {
    throw QxError("Unable to write to " + path_);
  }
}

void ProfileIni::WriteInteger(const std::string& section, const std::string& key,
                              std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void ProfileIni::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace qx::platform
