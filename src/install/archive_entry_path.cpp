/*
 * Turns an archive entry's stored name into confined path parts. ConfineEntryPath splits on either
 * separator, skips empty and "." parts, and hands every other part to RefusePart, which in turn
 * asks IsDeviceName. The first refused part ends the walk with its reason and no parts.
 */
#include "install/archive_entry_path.h"

#include <array>
#include <cctype>

namespace qx {
namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Windows opens a device, not a file, for these names whatever follows the
// first dot ("nul.txt", "COM1.log").
bool IsDeviceName(std::string_view part) {
  // Only the text before the first dot counts: "nul.txt" gives "NUL"; with no dot, find yields
  // npos and the whole part is kept.
  const std::string stem = Upper(part.substr(0, part.find('.')));
  static constexpr std::array<std::string_view, 6> kFixed = {"CON", "PRN", "AUX", "NUL",
                                                             "CONIN$", "CONOUT$"};
  for (auto name : kFixed) {
    if (stem == name) return true;
  }
  if (stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
      stem[3] >= '1' && stem[3] <= '9') {
    return true;
  }
  return false;
}

// Why `part` may not be a file or folder name; empty when it may.
std::string RefusePart(std::string_view part) {
  if (part == "..") return "it climbs out of the folder (\"..\")";
  for (char c : part) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return "it holds a control character";
    if (c == ':') return "it names a drive or a stream (':')";
    if (c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*') {
      return "it holds a character Windows does not allow in names";
    }
  }
  // The caller never passes an empty part, so back() has a character; "..." and ".. " are caught
  // here, not by the ".." test.
  if (part.back() == '.' || part.back() == ' ') {
    return "a part of it ends in a dot or a blank";
  }
  if (IsDeviceName(part)) return "it names a device";
  return {};
}

}  // namespace

EntryPath ConfineEntryPath(std::string_view stored_name) {
  EntryPath out;
  if (stored_name.empty()) {
    out.refused = "the name is empty";
    return out;
  }
  if (stored_name.front() == '/' || stored_name.front() == '\\') {
    out.refused = "the name is absolute";
    return out;
  }
  out.is_directory = stored_name.back() == '/' || stored_name.back() == '\\';

  std::size_t start = 0;
  // The test is <= so a last part with no trailing separator is still read; after that part, start
  // becomes size + 1 and the loop ends.
  while (start <= stored_name.size()) {
    std::size_t end = stored_name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = stored_name.size();
    const std::string_view part = stored_name.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (std::string why = RefusePart(part); !why.empty()) {
      // A refused name carries no parts, so no caller can write a prefix of it.
      out.parts.clear();
      out.refused = std::move(why);
      return out;
    }
    out.parts.emplace_back(part);
  }
  // "./" stands for the root itself: a folder entry with nothing to create.
  if (out.parts.empty() && !out.is_directory) out.refused = "the name has no file in it";
  return out;
}

}  // namespace qx
