#pragma once
// Reading a notes file (relnote.txt, patchnote.txt) into the memo's lines.
#include <optional>
#include <string>
#include <vector>

namespace qx {

// The file's lines as UTF-8, or nullopt when it does not exist or cannot be
// read. Lines end at CR LF, LF or CR; a last line break adds no empty line.
// A byte-order mark selects UTF-8 or UTF-16; without one, text that is
// valid UTF-8 is taken as such and anything else as Windows-1252, the code
// page such files are written in.
std::optional<std::vector<std::string>> ReadNotesFile(const std::string& path);

// The decoding step alone, for text already in memory.
std::string NotesTextToUtf8(const std::string& bytes);

}  // namespace qx
