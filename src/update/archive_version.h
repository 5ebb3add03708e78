#pragma once
// The version number an archive name carries in three characters:
// "patch295.zip" holds 295 at characters 6 to 8, version300.zip holds 300 at
// characters 8 to 10 (counting from 1).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "install/patch_entry.h"

namespace qx {

// The three characters starting at `first` (counting from 1) read as a
// decimal number; nullopt when the name is too short or any of them is not a
// digit.
std::optional<std::int32_t> VersionCharsAt(std::string_view name, std::size_t first);

// The click entry reads characters 6 to 8 when the name starts with "PAT" in
// any letter case, otherwise 8 to 10; the right-button entry always reads 6
// to 8.
std::optional<std::int32_t> ArchiveVersionNo(std::string_view name, PatchEntry entry);

}  // namespace qx
