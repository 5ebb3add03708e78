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
  // A name with a separator in it would leave the folder.
  for (const auto& name : candidates) {
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return {};
  }
  // Read from the folder rather than tried by name, so the path names the
  // file as it is spelled on disk on every file system. The exact spelling
  // wins over another letter case.
  std::vector<std::string> exact(candidates.size()), other(candidates.size());
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = PathText(it->path().filename());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (!SameName(entry, candidates[i]) || !IsRegularFile(it->path())) continue;
      if (entry == candidates[i]) {
        exact[i] = PathText(it->path());
      } else if (other[i].empty() || PathText(it->path()) < other[i]) {
        other[i] = PathText(it->path());  // the same one whatever the folder's order
      }
    }
  }
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (!exact[i].empty()) return exact[i];
    if (!other[i].empty()) return other[i];
  }
  return {};
}

}  // namespace qx
