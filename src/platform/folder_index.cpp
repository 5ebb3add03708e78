/*
 * Indexes the names of one folder under their ASCII-lower-cased spelling, so a name can be found
 * whatever its case, and picks one spelling the same way every time when several differ only in
 * case. The constructor reads the folder once. Find and Spellings only look up, while Add and
 * Claim keep the index current as names are created. FindSpelling builds a fresh index for each
 * call, after a direct check where case matters.
 */
#include "platform/folder_index.h"

#include <algorithm>
#include <system_error>

#include "platform/ascii.h"
#include "platform/path_text.h"

namespace qx {

namespace fs = std::filesystem;

FolderIndex::FolderIndex(const fs::path& folder) {
  std::error_code ec;
  // Stops quietly at the first error, so an unreadable folder leaves the index empty or partly
  // filled.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    Add(PathToUtf8(it->path().filename()));
  }
}

std::vector<std::string> FolderIndex::Spellings(std::string_view name) const {
  std::vector<std::string> out;
  const auto found = by_lower_.find(AsciiLower(name));
  if (found == by_lower_.end()) return out;
  out.push_back(found->second.first);
  out.insert(out.end(), found->second.others.begin(), found->second.others.end());
  std::sort(out.begin(), out.end());
  const auto exact = std::find(out.begin(), out.end(), name);
  // Moves the exact spelling to the front while the others stay sorted: asking "Readme" among
  // "README", "readme" and "Readme" gives Readme, README, readme.
  if (exact != out.end()) std::rotate(out.begin(), exact, exact + 1);
  return out;
}

std::optional<std::string> FolderIndex::Find(std::string_view name) const {
  const auto found = by_lower_.find(AsciiLower(name));
  if (found == by_lower_.end()) return std::nullopt;
  const Names& names = found->second;
  if (names.first == name) return names.first;
  const std::string* lowest = &names.first;
  for (const std::string& other : names.others) {
    if (other == name) return other;
    // This is std::string byte order, so uppercase letters come before lowercase ones.
    if (other < *lowest) lowest = &other;
  }
  return *lowest;
}

void FolderIndex::Add(const std::string& name) {
  auto [at, fresh] = by_lower_.try_emplace(AsciiLower(name));
  Names& names = at->second;
  if (fresh) {
    names.first = name;
  } else if (names.first != name &&
             std::find(names.others.begin(), names.others.end(), name) == names.others.end()) {
    names.others.push_back(name);
  }
}

std::string FolderIndex::Claim(const std::string& name) {
  auto [at, fresh] = by_lower_.try_emplace(AsciiLower(name));
  Names& names = at->second;
  if (fresh) {
    names.first = name;
    return name;
  }
  if (names.first == name) return name;
  const std::string* lowest = &names.first;
  for (const std::string& other : names.others) {
    if (other == name) return other;
    if (other < *lowest) lowest = &other;
  }
  return *lowest;
}

std::optional<std::string> FindSpelling(const fs::path& folder, std::string_view name) {
#ifndef _WIN32
  // Where case tells names apart, one that stands there as asked is found
  // without reading the folder. Windows would say so for any spelling.
  std::error_code ec;
  // A dangling link also counts here, since symlink_status does not follow it.
  if (fs::exists(fs::symlink_status(folder / PathFromUtf8(name), ec))) return std::string(name);
#endif
  return FolderIndex(folder).Find(name);
}

}  // namespace qx
