#pragma once
// Reading a notes file (relnote.txt, patchnote.txt) into the memo's lines.
//
// The memo is a window on a store's counter, not a file viewer: it takes
// at most kNotesByteLimit bytes of a file, kNotesLineLimit lines, and
// kNotesLineLength bytes of a line. A file cut to fit ends with
// kNotesCutNotice, so the operator knows there is more.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

inline constexpr std::size_t kNotesByteLimit = 256 * 1024;
inline constexpr std::size_t kNotesLineLimit = 5000;
inline constexpr std::size_t kNotesLineLength = 4096;
// What a line cut short ends with.
inline constexpr std::string_view kNotesLineCutMark = "...";
inline constexpr std::string_view kNotesCutNotice =
    "(These notes are too long to show here in full. Only the first part is shown.)";

struct NotesText {
  std::vector<std::string> lines;  // UTF-8; with the notice last when cut
  bool cut = false;                // something of the file was left out
};

// The memo's lines from a notes file's bytes. Lines end at CR LF, LF or
// CR; a last line break adds no empty line. A byte-order mark selects UTF-8
// or UTF-16; without one, text that is valid UTF-8 is taken as such and
// anything else as Windows-1252, the code page such files are written in.
// `more_follows`: the bytes are only the start of a longer file.
NotesText NotesFromBytes(std::string_view bytes, bool more_follows = false);

// The memo's lines of the file, or nullopt when it does not exist or cannot
// be read. Reads no more of the file than the memo takes.
std::optional<std::vector<std::string>> ReadNotesFile(const std::string& path);

// The decoding step alone, for text already in memory.
std::string NotesTextToUtf8(std::string_view bytes);

}  // namespace qx
