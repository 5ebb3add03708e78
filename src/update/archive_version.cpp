#include "install/archive_version.h"

#include <cctype>

namespace qx {

std::optional<std::int32_t> VersionCharsAt(std::string_view name, std::size_t first) {
  if (first == 0 || first > name.size() || name.size() - first < 2) return std::nullopt;
  std::int32_t value = 0;
  for (char c : name.substr(first - 1, 3)) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<std::int32_t> ArchiveVersionNo(std::string_view name, PatchEntry entry) {
  if (entry == PatchEntry::RightButton) return VersionCharsAt(name, 6);
  const bool pat = name.size() >= 3 &&
                   std::toupper(static_cast<unsigned char>(name[0])) == 'P' &&
                   std::toupper(static_cast<unsigned char>(name[1])) == 'A' &&
                   std::toupper(static_cast<unsigned char>(name[2])) == 'T';
  return VersionCharsAt(name, pat ? 6 : 8);
}

}  // namespace qx
