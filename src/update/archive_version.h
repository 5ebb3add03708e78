#pragma once
// The version an archive name carries in three characters: "patch295.zip"
// holds 295 at characters 6 to 8, version300.zip holds 300 at characters 8
// to 10 (counting from 1). The banner shows them as they stand; the patch
// entries read them as a number.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qx {

// The three characters from the 6th when the name starts with "PAT" in any
// letter case, otherwise from the 8th ("version0.zip" gives "0.z"). A name
// too short to hold all three gives those that are there, possibly none;
// nothing past its end is read.
std::string ArchiveVersionText(std::string_view archive);

// ArchiveVersionText as a decimal number; nullopt unless all three
// characters are there and are digits.
std::optional<std::int32_t> ArchiveVersionNo(std::string_view archive);

// The three characters starting at `first` (counting from 1) as a decimal
// number, whatever the name starts with; nullopt when the name is too short
// or any of them is not a digit. The right-button entry reads 6 to 8.
std::optional<std::int32_t> VersionCharsAt(std::string_view name, std::size_t first);

}  // namespace qx
