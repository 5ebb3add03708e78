/*
 * Reads the three version characters at a fixed place in an archive name and makes a number of
 * them only when all three are decimal digits.
 */
#include "update/archive_version.h"

#include "platform/ascii.h"

namespace qx {
namespace {

std::optional<std::int32_t> ThreeDigits(std::string_view chars) {
  if (chars.size() != 3) return std::nullopt;
  std::int32_t value = 0;
  for (char c : chars) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::string ArchiveVersionText(std::string_view archive) {
  // Index 5 is the 6th character: "patch295.zip" gives "295", and index 7 gives "300" from
  // "version300.zip".
  const std::size_t start = StartsWithNoCase(archive, "PAT") ? 5 : 7;
  if (start >= archive.size()) return {};
  return std::string(archive.substr(start, 3));
}

std::optional<std::int32_t> ArchiveVersionNo(std::string_view archive) {
  return ThreeDigits(ArchiveVersionText(archive));
}

std::optional<std::int32_t> VersionCharsAt(std::string_view name, std::size_t first) {
  // first counts from 1, so 0 is refused and first - 1 is the index.
  if (first == 0 || first > name.size()) return std::nullopt;
  return ThreeDigits(name.substr(first - 1, 3));
}

}  // namespace qx
