#include "update/notes_file.h"

#include <cstdint>
#include <iterator>

#include "platform/path_text.h"
#include "platform/utf8.h"

namespace qx {
namespace {

// Windows-1252's characters for 0x80..0x9F; 0 where it has none (those
// bytes are shown as U+FFFD).
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::string FromCp1252(const std::string& s) {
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

}  // namespace

std::string NotesTextToUtf8(const std::string& bytes) {
  auto starts = [&](const char* bom, std::size_t n) { return bytes.compare(0, n, bom, n) == 0; };
  if (bytes.size() >= 3 && starts("\xEF\xBB\xBF", 3)) {
    const std::string rest = bytes.substr(3);
    return IsValidUtf8(rest) ? rest : FromCp1252(rest);
  }
  if (bytes.size() >= 2 && starts("\xFF\xFE", 2)) return Utf16BytesToUtf8(bytes, 2, true);
  if (bytes.size() >= 2 && starts("\xFE\xFF", 2)) return Utf16BytesToUtf8(bytes, 2, false);
  return IsValidUtf8(bytes) ? bytes : FromCp1252(bytes);
}

std::optional<std::vector<std::string>> ReadNotesFile(const std::string& path) {
  FilePtr file = OpenFile(path, "rb");
  if (!file) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, n);
  if (std::ferror(file.get()) != 0) return std::nullopt;

  const std::string text = NotesTextToUtf8(bytes);
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace qx
