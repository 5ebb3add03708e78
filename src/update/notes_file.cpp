#include "update/notes_file.h"

#include <cstdint>

#include "core/file_head.h"
#include "core/utf8.h"

namespace qx {
namespace {

// Windows-1252's characters for 0x80..0x9F; 0 where it has none (those
// bytes are shown as U+FFFD).
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::string FromCp1252(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80 && c < 0xA0) {
      const std::uint16_t cp = kCp1252High[c - 0x80];
      AppendUtf8(out, cp != 0 ? cp : 0xFFFDu);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

bool StartsWith(std::string_view bytes, std::string_view mark) { return bytes.substr(0, mark.size()) == mark; }

bool IsUtf16(std::string_view bytes) {
  return StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF");
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The start of a longer file ends where the file was cut, maybe inside a
// character. That character goes, so that the rest decodes as what it is
// (a cut UTF-8 sequence would make the whole text read as Windows-1252).
std::string_view WithoutCutCharacter(std::string_view bytes) {
  if (IsUtf16(bytes)) {
    if ((bytes.size() - 2) % 2 != 0) bytes.remove_suffix(1);
    if (bytes.size() >= 4) {
      const bool le = bytes[0] == '\xFF';
      const auto hi = static_cast<unsigned char>(bytes[bytes.size() - (le ? 1 : 2)]);
      if (hi >= 0xD8 && hi <= 0xDB) bytes.remove_suffix(2);  // a lead surrogate without its pair
    }
    return bytes;
  }
  // The last sequence start within the last four bytes, and whether all of
  // its sequence is there. A byte that starts no UTF-8 sequence (C0, C1,
  // F5 to FF) is a whole Windows-1252 character and stays.
  for (std::size_t back = 1; back <= 4 && back <= bytes.size(); ++back) {
    const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if (IsContinuation(static_cast<char>(c))) continue;
    const std::size_t need = (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3
                             : (c >= 0xF0 && c <= 0xF4) ? 4 : 1;
    if (need > back) bytes.remove_suffix(back);
    break;
  }
  return bytes;
}

}  // namespace

std::string NotesTextToUtf8(std::string_view bytes) {
  if (StartsWith(bytes, "\xEF\xBB\xBF")) {
    const std::string_view rest = bytes.substr(3);
    return IsValidUtf8(rest) ? std::string(rest) : FromCp1252(rest);
  }
  if (StartsWith(bytes, "\xFF\xFE")) return Utf16BytesToUtf8(bytes, 2, true);
  if (StartsWith(bytes, "\xFE\xFF")) return Utf16BytesToUtf8(bytes, 2, false);
  return IsValidUtf8(bytes) ? std::string(bytes) : FromCp1252(bytes);
}

NotesText NotesFromBytes(std::string_view bytes, bool more_follows) {
  NotesText out;
  if (bytes.size() > kNotesByteLimit) {
    bytes = bytes.substr(0, kNotesByteLimit);
    more_follows = true;
  }
  if (more_follows) bytes = WithoutCutCharacter(bytes);
  out.cut = more_follows;

  const std::string text = NotesTextToUtf8(bytes);
  std::size_t start = 0;
  while (start < text.size()) {
    if (out.lines.size() == kNotesLineLimit) {
      out.cut = true;
      break;
    }
    std::size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    std::string_view line = std::string_view(text).substr(start, end - start);
    if (line.size() > kNotesLineLength) {
      // Cut between characters: the decoded text is well-formed UTF-8.
      std::size_t keep = kNotesLineLength;
      while (keep > 0 && IsContinuation(line[keep])) --keep;
      out.lines.emplace_back(line.substr(0, keep)).append(kNotesLineCutMark);
      out.cut = true;
    } else {
      out.lines.emplace_back(line);
    }
    if (end == text.size()) break;
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  if (out.cut) {
    out.lines.emplace_back();
    out.lines.emplace_back(kNotesCutNotice);
  }
  return out;
}

std::optional<std::vector<std::string>> ReadNotesFile(const std::string& path) {
  auto head = ReadFileHead(path, kNotesByteLimit);
  if (!head) return std::nullopt;
  return NotesFromBytes(head->bytes, head->cut).lines;
}

}  // namespace qx
