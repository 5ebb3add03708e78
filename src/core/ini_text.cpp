#include "core/ini_text.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "core/utf8.h"

namespace qx {
namespace {

// The profile functions hand back at most this many UTF-16 code units.
constexpr std::size_t kMaxValueUnits = 2047;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// ---------------------------------------------------------------------------
// Lines, found by scanning. Offsets point into the text, so a write can
// splice one line and keep every other byte.

enum class LineKind {
  kBlank,    // nothing but blanks
  kSection,  // "[name]", text after the last ']' ignored
  kKey,      // "name=value"; a ';' comment with '=' is a key no caller asks for
  kOther,    // any other text: no key, but part of its section
};

struct Line {
  std::size_t begin = 0;  // first byte of the line
  std::size_t end = 0;    // end of its text, before the line end
  std::size_t next = 0;   // first byte after the line end
  LineKind kind = LineKind::kBlank;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key value, trimmed

  bool has_line_end() const { return next > end; }
};

// Where the first line starts: after a UTF-8 byte-order mark.
std::size_t FirstLine(std::string_view text) {
  return text.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
}

// The line that starts at `begin` (< text.size()). CRLF, LF and a lone CR
// each end a line.
Line LineAt(std::string_view text, std::size_t begin) {
  Line line;
  line.begin = begin;
  std::size_t end = begin;
  while (end < text.size() && !IsLineBreak(text[end])) ++end;
  line.end = end;
  line.next = end;
  if (end < text.size()) {
    line.next = (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? end + 2 : end + 1;
  }
  const std::string_view content = Trim(text.substr(begin, end - begin));
  if (content.empty()) return line;
  if (content.front() == '[') {
    const auto close = content.rfind(']');
    if (close != std::string_view::npos) {
      line.kind = LineKind::kSection;
      line.name = Trim(content.substr(1, close - 1));
      return line;
    }
  }
  const auto eq = content.find('=');
  if (eq == std::string_view::npos) {
    line.kind = LineKind::kOther;
    return line;
  }
  line.kind = LineKind::kKey;
  line.name = Trim(content.substr(0, eq));
  line.value = Trim(content.substr(eq + 1));
  return line;
}

// The first section of that name; later ones of the same name are not seen.
std::optional<Line> FindSection(std::string_view text, std::string_view name) {
  for (std::size_t pos = FirstLine(text); pos < text.size();) {
    const Line line = LineAt(text, pos);
    if (line.kind == LineKind::kSection && !line.name.empty() && EqualNoCase(line.name, name)) return line;
    pos = line.next;
  }
  return std::nullopt;
}

// The first key of that name within the section that `header` opens.
std::optional<Line> FindKey(std::string_view text, const Line& header, std::string_view key) {
  for (std::size_t pos = header.next; pos < text.size();) {
    const Line line = LineAt(text, pos);
    if (line.kind == LineKind::kSection) break;
    if (line.kind == LineKind::kKey && EqualNoCase(line.name, key)) return line;
    pos = line.next;
  }
  return std::nullopt;
}

// The file's own line-end style: its first line end; CRLF for a file
// without one.
std::string_view FileLineEnd(std::string_view text) {
  for (std::size_t i = FirstLine(text); i < text.size(); ++i) {
    if (IsLineBreak(text[i])) {
      return text.substr(i, (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1);
    }
  }
  return "\r\n";
}

// ---------------------------------------------------------------------------
// Values as the profile functions return them.

// A value leaves the reader the way the profile functions copy it out: up to
// the first NUL, one pair of enclosing quotes (' or ") dropped, at most 2047
// units. The closing quote goes only when the whole value fit in the
// 2048-unit buffer, as the system reader does it.
std::string CopyEntry(std::string_view value) {
  if (const auto nul = value.find('\0'); nul != std::string_view::npos) value = value.substr(0, nul);
  bool quoted = false;
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    quoted = true;
    value.remove_prefix(1);
  }
  std::size_t bytes = Utf8PrefixWithinUtf16Units(value, kMaxValueUnits);
  if (quoted && bytes > 0 && Utf8PrefixWithinUtf16Units(value, kMaxValueUnits + 1) == value.size()) {
    // The last character of what fit goes: the closing quote when the
    // whole value fit.
    const std::string_view kept = value.substr(0, bytes);
    bytes = Utf8PrefixWithinUtf16Units(kept, Utf8ToUtf16(kept).size() - 1);
  }
  return std::string(value.substr(0, bytes));
}

// The default loses its trailing spaces (all but a first character).
std::string_view DefaultText(std::string_view def) {
  while (def.size() > 1 && def.back() == ' ') def.remove_suffix(1);
  return def;
}

// ---------------------------------------------------------------------------
// Integers as the runtime's StrToIntDef reads them.

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Leading spaces, an optional sign, then decimal digits within the signed
// 32-bit range, or "$" and hexadecimal digits taken as a 32-bit pattern (a
// ninth significant digit overflows; eight may wrap into the negative).
// The text ends at a NUL, as a C string would.
std::optional<std::int32_t> StrToInt(std::string_view s) {
  if (const auto nul = s.find('\0'); nul != std::string_view::npos) s = s.substr(0, nul);
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  if (i < s.size() && s[i] == '$') {
    ++i;
    if (i == s.size()) return std::nullopt;
    std::uint32_t v = 0;
    for (; i < s.size(); ++i) {
      const int d = HexDigit(s[i]);
      if (d < 0 || (v & 0xF0000000u) != 0) return std::nullopt;
      v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    if (negative) v = 0u - v;
    return static_cast<std::int32_t>(v);
  }
  if (i == s.size()) return std::nullopt;
  std::int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
    if (v > (std::int64_t{1} << 31)) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

bool HasLineBreakOrNul(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

IniText IniText::FromBytes(std::string bytes, bool more_follows) {
  IniText out;
  const auto starts = [&](unsigned char a, unsigned char b) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == a &&
           static_cast<unsigned char>(bytes[1]) == b;
  };
  if (starts(0xFF, 0xFE)) out.encoding_ = IniEncoding::kUtf16Le;
  if (starts(0xFE, 0xFF)) out.encoding_ = IniEncoding::kUtf16Be;
  if (out.encoding_ == IniEncoding::kBytes) {
    out.text_ = std::move(bytes);
  } else {
    out.text_ = Utf16BytesToUtf8(bytes, 2, out.encoding_ == IniEncoding::kUtf16Le);
  }
  if (more_follows) {
    const auto last_break = out.text_.find_last_of("\r\n");
    out.text_.resize(last_break == std::string::npos ? 0 : last_break + 1);
  }
  return out;
}

std::string IniText::ReadString(std::string_view section, std::string_view key,
                                std::string_view default_value) const {
  const std::string_view s = Trim(section);
  const std::string_view k = Trim(key);
  if (!s.empty() && !k.empty()) {
    if (const auto header = FindSection(text_, s)) {
      if (const auto line = FindKey(text_, *header, k)) return CopyEntry(line->value);
    }
  }
  return CopyEntry(DefaultText(default_value));
}

std::int32_t IniText::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t default_value) const {
  std::string text = ReadString(section, key, "");
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text = "$" + text.substr(2);
  }
  return StrToInt(text).value_or(default_value);
}

bool IniText::ReadBool(std::string_view section, std::string_view key, bool default_value) const {
  return ReadInteger(section, key, default_value ? 1 : 0) != 0;
}

// Names and values that would not come back as the same single line are
// refused: a line break in a value would plant keys of its own.
bool IniText::CanWrite(std::string_view section, std::string_view key, std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  if (section.empty() || key.empty()) return false;
  if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value)) return false;
  if (key.find('=') != std::string_view::npos || key.front() == '[') return false;
  return true;
}

std::string IniText::Edited(std::string_view section, std::string_view key, std::string_view value) const {
  section = Trim(section);
  key = Trim(key);
  const std::string_view text = text_;
  std::string out;
  out.reserve(text.size() + section.size() + key.size() + value.size() + 8);

  // Added lines end as the line they follow does (so a lone CR never meets
  // a following LF and merges two lines into one), else in the file's style.
  const auto eol_after = [&](const std::optional<Line>& line) {
    return line && line->has_line_end() ? text.substr(line->end, line->next - line->end) : FileLineEnd(text);
  };

  const auto header = FindSection(text, section);
  if (!header) {
    // A new section at the end of the file, on a line of its own.
    std::optional<Line> last;
    for (std::size_t pos = FirstLine(text); pos < text.size(); pos = last->next) last = LineAt(text, pos);
    const std::string_view eol = eol_after(last);
    out.append(text);
    if (last && !last->has_line_end()) out.append(eol);
    out.append("[").append(section).append("]").append(eol);
    out.append(key).append("=").append(value).append(eol);
    return out;
  }

  // The key's line, or the section's last non-blank line to add it after.
  std::optional<Line> after = header;
  for (std::size_t pos = header->next; pos < text.size();) {
    const Line line = LineAt(text, pos);
    if (line.kind == LineKind::kSection) break;
    if (line.kind == LineKind::kKey && EqualNoCase(line.name, key)) {
      // The existing line, in the file's spelling of the key, with its own line end.
      out.append(text.substr(0, line.begin));
      out.append(line.name).append("=").append(value);
      out.append(text.substr(line.end));
      return out;
    }
    if (line.kind != LineKind::kBlank) after = line;
    pos = line.next;
  }

  // A new key after the section's last non-blank line.
  const std::string_view eol = eol_after(after);
  out.append(text.substr(0, after->next));
  if (!after->has_line_end()) out.append(eol);  // the file's last line had no line end
  out.append(key).append("=").append(value).append(eol);
  out.append(text.substr(after->next));
  return out;
}

std::string IniText::Encoded(std::string_view text) const {
  switch (encoding_) {
    case IniEncoding::kBytes:
      return std::string(text);
    case IniEncoding::kUtf16Le:
      return "\xFF\xFE" + Utf8ToUtf16Bytes(text, true);
    case IniEncoding::kUtf16Be:
      return "\xFE\xFF" + Utf8ToUtf16Bytes(text, false);
  }
  return std::string(text);
}

}  // namespace qx
