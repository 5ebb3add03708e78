// Any bytes as a notes file, whole or only its start: the memo gets
// well-formed UTF-8 lines within the memo's limits, with the notice at the
// end exactly when something was left out; a cut never leaves half a
// character behind; and a file taken whole gives its decoded text line for
// line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/utf8.h"
#include "update/notes_file.h"

namespace {

[[noreturn]] void Violation(const char* what) {
  std::fprintf(stderr, "notes_fuzz: %s\n", what);
  std::abort();
}

// The decoded text split at CR LF, LF and CR, without the reader's code.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += text[i];
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The last byte tells whether the bytes stand for a whole file or its start.
  const bool more_follows = size > 0 && (data[size - 1] & 1) != 0;
  const qx::NotesText notes = qx::NotesFromBytes(input, more_follows);

  if (more_follows && !notes.cut) Violation("the start of a file was not marked as cut");
  std::vector<std::string> lines = notes.lines;
  if (notes.cut) {
    if (lines.size() < 2 || lines.back() != qx::kNotesCutNotice || !lines[lines.size() - 2].empty()) {
      Violation("a cut without the notice at the end");
    }
    lines.resize(lines.size() - 2);
  }
  if (lines.size() > qx::kNotesLineLimit) Violation("more lines than the memo takes");
  // U+FFFD may show where the file holds one, or where decoding the whole
  // of it gives one; a cut must not add any.
  const bool may_show_replacement = input.find(kReplacement) != std::string_view::npos ||
                                    qx::NotesTextToUtf8(input).find(kReplacement) != std::string::npos;
  for (const std::string& line : lines) {
    if (line.size() > qx::kNotesLineLength + qx::kNotesLineCutMark.size()) Violation("a line past its limit");
    if (!qx::IsValidUtf8(line)) Violation("a line that is not UTF-8");
    if (line.find_first_of("\r\n") != std::string::npos) Violation("a line break inside a line");
    if (!may_show_replacement && line.find(kReplacement) != std::string::npos) {
      Violation("a cut left half a character behind");
    }
  }

  if (!notes.cut) {
    if (lines != SplitLines(qx::NotesTextToUtf8(input))) Violation("a whole file read otherwise than its text");
  }
  return 0;
}
