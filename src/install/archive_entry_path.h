#pragma once
// Where an archive entry may be written: its stored name turned into folder
// and file names below the extraction root, or refused. An archive can carry
// any name, and an entry that could land outside the root is never written.
#include <string>
#include <string_view>
#include <vector>

namespace qx {

struct EntryPath {
  std::vector<std::string> parts;  // folders, then the file (or last folder)
  bool is_directory = false;       // the stored name ended with a separator
  std::string refused;             // why the name was refused; empty when it is safe
  bool ok() const { return refused.empty(); }
};

// Both '/' and '\' separate folders: archives made on Windows store '\', and
// the POS reads the files as Windows does. Empty and "." parts are skipped.
// Refused: an empty name, a leading separator (absolute), ':' anywhere (drive
// letters, alternate data streams), "..", any part ending in '.' or ' '
// (Windows strips those, so "... " or ".. " would climb), control characters
// and NUL, the characters < > " | ? *, and device names (CON, PRN, AUX, NUL,
// COM1-9, LPT1-9, CONIN$, CONOUT$, with or without an extension).
EntryPath ConfineEntryPath(std::string_view stored_name);

}  // namespace qx
