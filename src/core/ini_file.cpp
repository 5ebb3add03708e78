#include "core/ini_file.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "platform/path_text.h"
#include "platform/qx_error.h"
#include "platform/replace_file.h"
#include "platform/utf8.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

// The profile functions hand back at most this many UTF-16 code units.
constexpr std::size_t kMaxValueUnits = 2047;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// ---------------------------------------------------------------------------
// The file as lines. Offsets point into the text, so a write can splice one
// line and keep every other byte.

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
};

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

struct Document {
  std::string_view text;
  std::vector<Line> lines;
  std::string_view line_end = "\r\n";  // the file's own style; CRLF for a new file
};

Line ClassifyLine(std::string_view text, std::size_t begin, std::size_t end, std::size_t next) {
  Line line;
  line.begin = begin;
  line.end = end;
  line.next = next;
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

// CRLF, LF and a lone CR each end a line.
Document Parse(std::string_view text) {
  Document doc;
  doc.text = text;
  std::size_t pos = text.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
  bool style_known = false;
  while (pos < text.size()) {
    const auto brk = text.find_first_of("\r\n", pos);
    std::size_t end = brk == std::string_view::npos ? text.size() : brk;
    std::size_t next = end;
    if (brk != std::string_view::npos) {
      next = (text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n') ? brk + 2 : brk + 1;
      if (!style_known) {
        doc.line_end = text.substr(brk, next - brk);
        style_known = true;
      }
    }
    doc.lines.push_back(ClassifyLine(text, pos, end, next));
    pos = next;
  }
  return doc;
}

struct SectionRange {
  std::size_t header = 0;  // index of the "[name]" line
  std::size_t end = 0;     // index of the next section's line, or the line count
};

// The first section of that name; later ones of the same name are not seen.
std::optional<SectionRange> FindSection(const Document& doc, std::string_view name) {
  for (std::size_t i = 0; i < doc.lines.size(); ++i) {
    const Line& line = doc.lines[i];
    if (line.kind != LineKind::kSection || line.name.empty() || !EqualNoCase(line.name, name)) continue;
    SectionRange range{i, i + 1};
    while (range.end < doc.lines.size() && doc.lines[range.end].kind != LineKind::kSection) ++range.end;
    return range;
  }
  return std::nullopt;
}

// The first key of that name within the section.
std::optional<std::size_t> FindKey(const Document& doc, const SectionRange& range, std::string_view key) {
  for (std::size_t i = range.header + 1; i < range.end; ++i) {
    const Line& line = doc.lines[i];
    if (line.kind == LineKind::kKey && EqualNoCase(line.name, key)) return i;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Values as the profile functions return them.

// Byte offsets of the characters of UTF-8 text and the UTF-16 units each
// takes; a byte that does not start a valid sequence counts as one unit.
struct Utf16Extent {
  std::vector<std::size_t> starts;  // byte offset of each character
  std::vector<std::size_t> units;   // running UTF-16 length after each character
};

Utf16Extent MeasureUtf16(std::string_view s) {
  Utf16Extent out;
  std::size_t i = 0;
  std::size_t total = 0;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  while (i < s.size()) {
    const unsigned char b0 = byte(i);
    std::size_t need = 0;
    std::uint32_t cp = 0;
    std::uint32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) { need = 1; cp = b0 & 0x1Fu; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { need = 2; cp = b0 & 0x0Fu; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { need = 3; cp = b0 & 0x07u; min = 0x10000; }
    bool ok = need > 0;
    for (std::size_t k = 1; ok && k <= need; ++k) {
      if (i + k >= s.size() || (byte(i + k) & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    const std::size_t len = ok ? need + 1 : 1;
    total += (ok && cp >= 0x10000) ? 2 : 1;
    out.starts.push_back(i);
    out.units.push_back(total);
    i += len;
  }
  return out;
}

// The longest prefix of whole characters that fits in `max_units`, and the
// number of characters in it.
std::pair<std::size_t, std::size_t> PrefixWithin(std::string_view s, const Utf16Extent& m,
                                                 std::size_t max_units) {
  std::size_t chars = 0;
  while (chars < m.units.size() && m.units[chars] <= max_units) ++chars;
  const std::size_t bytes = chars < m.starts.size() ? m.starts[chars] : s.size();
  return {bytes, chars};
}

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
  const Utf16Extent m = MeasureUtf16(value);
  const std::size_t total_units = m.units.empty() ? 0 : m.units.back();
  auto [bytes, chars] = PrefixWithin(value, m, kMaxValueUnits);
  if (quoted && total_units <= kMaxValueUnits + 1 && chars > 0) bytes = m.starts[chars - 1];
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

// ---------------------------------------------------------------------------
// The file on disk.

// The whole file, or nothing when it is missing, not a regular file or
// cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::error_code ec;
  const fs::path p = PathFromUtf8(path);
  if (path.empty() || !fs::is_regular_file(p, ec)) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(ss).str();
}

// Windows keeps a profile file that starts with a UTF-16 byte-order mark
// (Notepad's "Unicode") in UTF-16; such a file is read and written as UTF-16
// so that a write never mixes 8-bit lines into it.
enum class FileEncoding { Bytes, Utf16Le, Utf16Be };

struct FileText {
  std::string text;  // UTF-8 (or the file's own bytes)
  FileEncoding encoding = FileEncoding::Bytes;
};

FileText DecodeFile(std::string raw) {
  const auto starts = [&](unsigned char a, unsigned char b) {
    return raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == a &&
           static_cast<unsigned char>(raw[1]) == b;
  };
  FileEncoding enc = FileEncoding::Bytes;
  if (starts(0xFF, 0xFE)) enc = FileEncoding::Utf16Le;
  if (starts(0xFE, 0xFF)) enc = FileEncoding::Utf16Be;
  if (enc == FileEncoding::Bytes) return {std::move(raw), enc};
  return {Utf16BytesToUtf8(raw, 2, enc == FileEncoding::Utf16Le), enc};
}

std::string EncodeFile(const std::string& text, FileEncoding enc) {
  if (enc == FileEncoding::Bytes) return text;
  std::string out = enc == FileEncoding::Utf16Le ? std::string("\xFF\xFE") : std::string("\xFE\xFF");
  for (char16_t u : Utf8ToUtf16(text)) {
    const char lo = static_cast<char>(u & 0xFF);
    const char hi = static_cast<char>(u >> 8);
    if (enc == FileEncoding::Utf16Le) {
      out.push_back(lo);
      out.push_back(hi);
    } else {
      out.push_back(hi);
      out.push_back(lo);
    }
  }
  return out;
}

std::optional<FileText> ReadFileText(const std::string& path) {
  auto raw = ReadWholeFile(path);
  if (!raw) return std::nullopt;
  return DecodeFile(*std::move(raw));
}

bool HasLineBreakOrNul(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Names and values that would not come back as the same single line are
// refused: a line break in a value would plant keys of its own.
bool WritableEntry(std::string_view section, std::string_view key, std::string_view value) {
  if (section.empty() || key.empty()) return false;
  if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value)) return false;
  if (key.find('=') != std::string_view::npos || key.front() == '[') return false;
  return true;
}

// The text of the file after writing key=value into section, keeping every
// byte outside the one line changed or the lines added.
std::string EditedText(std::string_view text, std::string_view section, std::string_view key,
                       std::string_view value) {
  const Document doc = Parse(text);
  std::string out;
  out.reserve(text.size() + section.size() + key.size() + value.size() + 8);

  // Added lines end as the line they follow does (so a lone CR never meets
  // a following LF and merges two lines into one), else in the file's style.
  const auto eol_after = [&](const Line* line) {
    return std::string(line && line->next > line->end ? text.substr(line->end, line->next - line->end)
                                                        : doc.line_end);
  };

  const auto range = FindSection(doc, section);
  if (!range) {
    // A new section at the end of the file, on a line of its own.
    const Line* last = doc.lines.empty() ? nullptr : &doc.lines.back();
    const std::string eol = eol_after(last);
    out.append(text);
    if (last && last->next == last->end) out.append(eol);
    out.append("[").append(section).append("]").append(eol);
    out.append(key).append("=").append(value).append(eol);
    return out;
  }

  if (const auto at = FindKey(doc, *range, key)) {
    // The existing line, in the file's spelling of the key, with its own line end.
    const Line& line = doc.lines[*at];
    out.append(text.substr(0, line.begin));
    out.append(line.name).append("=").append(value);
    out.append(text.substr(line.end));
    return out;
  }

  // A new key after the section's last non-blank line.
  std::size_t last = range->header;
  for (std::size_t i = range->header + 1; i < range->end; ++i) {
    if (doc.lines[i].kind != LineKind::kBlank) last = i;
  }
  const Line& after = doc.lines[last];
  const std::string eol = eol_after(&after);
  out.append(text.substr(0, after.next));
  if (after.next == after.end) out.append(eol);  // the file's last line had no line end
  out.append(key).append("=").append(value).append(eol);
  out.append(text.substr(after.next));
  return out;
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& default_value) const {
  const std::string_view s = Trim(section);
  const std::string_view k = Trim(key);
  if (!s.empty() && !k.empty()) {
    if (const auto file = ReadFileText(path_)) {
      const Document doc = Parse(file->text);
      if (const auto range = FindSection(doc, s)) {
        if (const auto at = FindKey(doc, *range, k)) return CopyEntry(doc.lines[*at].value);
      }
    }
  }
  return CopyEntry(DefaultText(default_value));
}

std::int32_t IniFile::ReadInteger(const std::string& section, const std::string& key,
                                  std::int32_t default_value) const {
  std::string text = ReadString(section, key, "");
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text = "$" + text.substr(2);
  }
  return StrToInt(text).value_or(default_value);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool default_value) const {
  return ReadInteger(section, key, default_value ? 1 : 0) != 0;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  const std::string_view s = Trim(section);
  const std::string_view k = Trim(key);
  const auto fail = [&] { throw QxError("Unable to write to " + path_); };
  if (path_.empty() || !WritableEntry(s, k, value)) fail();

  std::error_code ec;
  const fs::file_status st = fs::status(PathFromUtf8(path_), ec);
  FileText old;
  bool exists = false;
  if (st.type() != fs::file_type::not_found) {
    if (ec || st.type() != fs::file_type::regular) fail();
    // The permission bits decide, whoever runs us: a read-only file stays as it is.
    if ((st.permissions() & fs::perms::owner_write) == fs::perms::none) fail();
    auto file = ReadFileText(path_);
    if (!file) fail();  // cannot keep what cannot be read
    old = *std::move(file);
    exists = true;
  }

  const std::string updated = EditedText(old.text, s, k, value);
  if (exists && updated == old.text) return;
  if (!platform::ReplaceFileContents(path_, EncodeFile(updated, old.encoding))) fail();
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace qx
