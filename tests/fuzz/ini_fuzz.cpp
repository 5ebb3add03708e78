// Any bytes as an INI file: reads never fail or run past the input, the
// start of a file (as a reader limited in size sees it) never gives a value
// the whole file does not, and one write changes only the line it concerns
// (or adds its own lines), leaving every other line byte for byte as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/ini_text.h"
#include "core/utf8.h"

namespace {

[[noreturn]] void Violation(const char* what) {
  std::fprintf(stderr, "ini_fuzz: %s\n", what);
  std::abort();
}

// Lines with their own line end (CRLF, LF or a lone CR), split independently
// of the reader's parser.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(text.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool HasLineEnd(std::string_view line) { return !line.empty() && (line.back() == '\n' || line.back() == '\r'); }

std::string_view WithoutLineEnd(std::string_view line) {
  while (HasLineEnd(line)) line.remove_suffix(1);
  return line;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A line as written: "<key>=<value>" with the key in any letter case.
bool IsKeyLine(std::string_view line, std::string_view key, std::string_view value) {
  const std::string_view text = WithoutLineEnd(line);
  return text.size() == key.size() + 1 + value.size() && EqualNoCase(text.substr(0, key.size()), key) &&
         text[key.size()] == '=' && text.substr(key.size() + 1) == value;
}

// An old line "<key> = ..." of that key, blanks around the name allowed.
bool NamesKey(std::string_view line, std::string_view key) {
  std::string_view text = WithoutLineEnd(line);
  const auto eq = text.find('=');
  if (eq == std::string_view::npos) return false;
  std::string_view name = text.substr(0, eq);
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t' || name.front() == '\v' || name.front() == '\f')) {
    name.remove_prefix(1);
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\v' || name.back() == '\f')) {
    name.remove_suffix(1);
  }
  return EqualNoCase(name, key);
}

struct Entry {
  const char* section;
  const char* key;
  const char* value;
};

// Names that the committed inputs use, so writes hit existing sections and
// keys as well as new ones.
constexpr Entry kWrites[] = {
    {"vintaro", "path", "e:\\new\\pos.exe"}, {"vintaro", "data", "1"}, {"VINTARO", "XFER", "0"},
    {"updates", "current", "300"},          {"s", "k", "w"},           {"new", "key", "v"},
    {"a]b", "x", "1"},                      {"s", ";c", "2"},
};

void CheckWrite(std::string_view before, std::string_view after, const Entry& w) {
  if (before == after) return;  // the value was already there
  // A UTF-8 byte order mark stays in front and is no part of the first line.
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (before.substr(0, 3) == kBom) {
    if (after.substr(0, 3) != kBom) Violation("the byte order mark was lost");
    before.remove_prefix(3);
    after.remove_prefix(3);
  }
  const auto old_lines = Lines(before);
  const auto new_lines = Lines(after);
  std::size_t prefix = 0;
  while (prefix < old_lines.size() && prefix < new_lines.size() && old_lines[prefix] == new_lines[prefix]) {
    ++prefix;
  }
  std::size_t suffix = 0;
  while (suffix < old_lines.size() - prefix && suffix < new_lines.size() - prefix &&
         old_lines[old_lines.size() - 1 - suffix] == new_lines[new_lines.size() - 1 - suffix]) {
    ++suffix;
  }
  std::vector<std::string_view> removed(old_lines.begin() + static_cast<std::ptrdiff_t>(prefix),
                                              old_lines.end() - static_cast<std::ptrdiff_t>(suffix));
  std::vector<std::string_view> added(new_lines.begin() + static_cast<std::ptrdiff_t>(prefix),
                                      new_lines.end() - static_cast<std::ptrdiff_t>(suffix));

  // The old last line may have gained the line end it lacked.
  if (removed.size() == 1 && !HasLineEnd(removed[0]) && suffix == 0 && added.size() >= 2 &&
      HasLineEnd(added[0]) && WithoutLineEnd(added[0]) == removed[0]) {
    removed.clear();
    added.erase(added.begin());
  }
  if (removed.size() == 1) {
    // One line of the same key replaced in place, its line end kept.
    if (added.size() != 1 || !IsKeyLine(added[0], w.key, w.value)) Violation("a line other than the key's changed");
    if (!NamesKey(removed[0], w.key)) Violation("a line of another key was replaced");
    const std::string_view old_end = removed[0].substr(WithoutLineEnd(removed[0]).size());
    const std::string_view new_end = added[0].substr(WithoutLineEnd(added[0]).size());
    if (old_end != new_end) Violation("the replaced line lost its line end");
    return;
  }
  if (!removed.empty()) Violation("lines were removed");
  if (added.size() == 1) {
    if (!IsKeyLine(added[0], w.key, w.value) || !HasLineEnd(added[0])) Violation("the added key line is wrong");
  } else if (added.size() == 2) {
    if (WithoutLineEnd(added[0]) != "[" + std::string(w.section) + "]" || !HasLineEnd(added[0]) ||
        !IsKeyLine(added[1], w.key, w.value) || !HasLineEnd(added[1])) {
      Violation("the added section is wrong");
    }
    if (suffix != 0) Violation("a new section went elsewhere than the end");
  } else {
    Violation("unexpected number of added lines");
  }
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const qx::IniText ini = qx::IniText::FromBytes(std::string(input));
  const char* names[][2] = {{"vintaro", "path"}, {"VinTaro", "DATA"}, {"vintaro", "xfer"}, {"updates", "current"},
                            {"updates", "party_stop"}, {"s", "k"}, {"a]b", "x"}, {" s ", ";c"}};
  std::vector<std::string> before;
  for (const auto& n : names) {
    const std::string text = ini.ReadString(n[0], n[1], "<default>");
    before.push_back(text);
    if (text.size() > 2047 * 3) Violation("value longer than 2047 units");
    if (text.find('\0') != std::string::npos || text.find_first_of("\r\n") != std::string::npos) {
      Violation("value with a NUL or a line end");
    }
    const std::int32_t a = ini.ReadInteger(n[0], n[1], 12345);
    const bool b = ini.ReadBool(n[0], n[1], true);
    if (a != 12345 && b != (a != 0)) Violation("ReadBool disagrees with ReadInteger");
  }

  // The first half, as a reader that stops at its size limit gets it: a
  // line it sees cut short must not give a value of its own.
  const qx::IniText head = qx::IniText::FromBytes(std::string(input.substr(0, size / 2)), true);
  for (std::size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
    const std::string text = head.ReadString(names[i][0], names[i][1], "<default>");
    if (text != "<default>" && text != before[i]) Violation("the start of the file gives another value");
  }

  // One write, chosen by the last byte so the rest of the file stays free.
  const Entry& w = kWrites[size == 0 ? 0 : data[size - 1] % (sizeof kWrites / sizeof kWrites[0])];
  if (!qx::IniText::CanWrite(w.section, w.key, w.value)) Violation("a plain entry cannot be written");
  const std::string after = ini.Encoded(ini.Edited(w.section, w.key, w.value));
  // A UTF-16 file stays UTF-16: compare its lines as text.
  const bool le = input.size() >= 2 && input[0] == '\xFF' && input[1] == '\xFE';
  const bool be = input.size() >= 2 && input[0] == '\xFE' && input[1] == '\xFF';
  if (le || be) {
    if (after.size() < 2 || after.substr(0, 2) != input.substr(0, 2)) Violation("a UTF-16 file lost its byte-order mark");
    CheckWrite(qx::Utf16BytesToUtf8(input, 2, le), qx::Utf16BytesToUtf8(after, 2, le), w);
  } else {
    CheckWrite(input, after, w);
  }
  const qx::IniText written = qx::IniText::FromBytes(after);
  if (written.ReadString(w.section, w.key, "<default>") != w.value) Violation("the written value does not read back");
  // Every other key reads as it did.
  for (std::size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
    if (EqualNoCase(Trimmed(names[i][0]), w.section) && EqualNoCase(Trimmed(names[i][1]), w.key)) continue;
    if (written.ReadString(names[i][0], names[i][1], "<default>") != before[i]) Violation("another key changed");
  }
  return 0;
}
