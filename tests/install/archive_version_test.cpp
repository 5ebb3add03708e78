/*
 * Checks that ArchiveVersionNo and VersionCharsAt give three characters of an archive name as a
 * number only when all three are digits.
 */
#include "install/archive_version.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qx {
namespace {

// One row: name, entry, and the number expected or none.
struct Case {
  const char* name;
  PatchEntry entry;
  std::optional<std::int32_t> version;
};

// A click reads characters 8 to 10, or 6 to 8 when the name starts with "pat" in any case; for
// "version300.zip" that is "300", for "patch295.zip" it is "295".
TEST(ArchiveVersionNoTest, ReadsTheThreeVersionCharacters) {
  constexpr auto kClick = PatchEntry::Click;
  constexpr auto kRight = PatchEntry::RightButton;
  const Case cases[] = {
      {"patch295.zip", kClick, 295},
      {"PATCH295.ZIP", kClick, 295},
      {"Patch301.zip", kClick, 301},
      {"version300.zip", kClick, 300},
      {"version1000.zip", kClick, 100},  // the first three digits of the number
      {"version2147483647.zip", kClick, 214},
      {"version095.zip", kClick, 95},
      {"version95.zip", kClick, std::nullopt},  // "95."
      {"version0.zip", kClick, std::nullopt},   // "0.z"
      {"version-12.zip", kClick, std::nullopt},
      {"version+12.zip", kClick, std::nullopt},
      {"version 12.zip", kClick, std::nullopt},
      {"version30", kClick, std::nullopt},  // too short
      {"patc295.zip", kClick, std::nullopt},  // starts with "pat": characters 6 to 8 are "95."
      {"pa", kClick, std::nullopt},
      {"", kClick, std::nullopt},
      {"patch295.zip", kRight, 295},
      {"version300.zip", kRight, std::nullopt},  // "on3": the right-button entry always reads 6 to 8
      {"abcde123", kRight, 123},
      {"abcde12", kRight, std::nullopt},
      {"", kRight, std::nullopt},
  };
  // Each failure names its case and button.
  for (const auto& c : cases) {
    EXPECT_EQ(ArchiveVersionNo(c.name, c.entry), c.version)
        << '"' << c.name << "\" " << (c.entry == kClick ? "click" : "right button");
  }
}

// Positions count from 1: a three-character name holds a number only at 1, and 0 or the largest
// size_t give none.
TEST(ArchiveVersionNoTest, PositionOutsideTheNameIsNoNumber) {
  EXPECT_EQ(VersionCharsAt("123", 1), 123);
  EXPECT_EQ(VersionCharsAt("123", 2), std::nullopt);
  EXPECT_EQ(VersionCharsAt("123", 0), std::nullopt);
  EXPECT_EQ(VersionCharsAt("123", static_cast<std::size_t>(-1)), std::nullopt);
}

}  // namespace
}  // namespace qx
