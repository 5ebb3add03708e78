#include "core/table_file.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/ascii.h"
#include "platform/folder_index.h"
#include "platform/path_text.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

bool IsRegularFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

}  // namespace

std::string FindTableFile(const std::string& folder, std::string_view table) {
  if (table.empty()) return {};
  std::vector<std::string> candidates;
  if (table.size() > 4 && EqualNoCase(table.substr(table.size() - 4), ".dbf")) {
    candidates.emplace_back(table);
  } else {
    candidates.push_back(std::string(table) + ".dbf");
    candidates.emplace_back(table);
  }
  // A name with a separator in it would leave the folder.
  for (const auto& name : candidates) {
    if (name.find_first_of("/\\") != std::string::npos) return {};
  }
  // Read from the folder rather than tried by name, so the path names the
  // file as it is spelled on disk on every file system.
  const fs::path dir = folder.empty() ? fs::path(".") : PathFromUtf8(folder);
  const FolderIndex index(dir);
  for (const auto& name : candidates) {
    for (const std::string& spelling : index.Spellings(name)) {
      if (IsRegularFile(dir / PathFromUtf8(spelling))) return PathToUtf8(dir / PathFromUtf8(spelling));
    }
  }
  return {};
}

}  // namespace qx
