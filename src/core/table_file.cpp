#include "core/table_file.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace qx {
namespace {

namespace fs = std::filesystem;

fs::path Utf8Path(std::string_view text) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string PathText(const fs::path& p) {
  const std::u8string u = p.u8string();
  return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool EndsWithDbf(std::string_view name) {
  return name.size() > 4 && SameName(name.substr(name.size() - 4), ".dbf");
}

bool IsRegularFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

}  // namespace

std::string FindTableFile(const std::string& folder, std::string_view table) {
  if (table.empty()) return {};
  const fs::path dir = folder.empty() ? fs::path(".") : Utf8Path(folder);
  std::vector<std::string> candidates;
  if (EndsWithDbf(table)) {
    candidates.emplace_back(table);
  } else {
    candidates.push_back(std::string(table) + ".dbf");
    candidates.emplace_back(table);
  }
  // The exact spelling first, then any letter case; a name with a separator
  // in it never leaves the folder.
  for (const auto& name : candidates) {
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return {};
    if (IsRegularFile(dir / Utf8Path(name))) return PathText(dir / Utf8Path(name));
  }
  std::error_code ec;
  for (const auto& name : candidates) {
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string entry = PathText(it->path().filename());
      if (SameName(entry, name) && IsRegularFile(it->path())) return PathText(it->path());
    }
  }
  return {};
}

}  // namespace qx
