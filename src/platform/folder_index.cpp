#include "platform/folder_index.h"

#include <system_error>

#include "platform/ascii.h"
#include "platform/path_text.h"

namespace qx {

namespace fs = std::filesystem;

FolderIndex::FolderIndex(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    Add(PathToUtf8(it->path().filename()));
  }
}

std::vector<std::string> FolderIndex::Spellings(std::string_view name) const {
  std::vector<std::string> out;
  const auto found = by_lower_.find(AsciiLower(name));
  if (found == by_lower_.end()) return out;
  const auto& names = found->second;
  if (names.count(name) != 0) out.emplace_back(name);
  for (const std::string& spelling : names) {
    if (spelling != name) out.push_back(spelling);
  }
  return out;
}

std::optional<std::string> FolderIndex::Find(std::string_view name) const {
  const auto found = by_lower_.find(AsciiLower(name));
  if (found == by_lower_.end()) return std::nullopt;
  const auto& names = found->second;
  if (names.count(name) != 0) return std::string(name);
  return *names.begin();
}

void FolderIndex::Add(const std::string& name) { by_lower_[AsciiLower(name)].insert(name); }

std::optional<std::string> FindSpelling(const fs::path& folder, std::string_view name) {
#ifndef _WIN32
  // Where case tells names apart, one that stands there as asked is found
  // without reading the folder. Windows would say so for any spelling.
  std::error_code ec;
  if (fs::exists(fs::symlink_status(folder / PathFromUtf8(name), ec))) return std::string(name);
#endif
  return FolderIndex(folder).Find(name);
}

}  // namespace qx
