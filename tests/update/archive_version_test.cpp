// The version characters of an archive name: as the banner shows them, as
// the click entry reads them (after "PAT" or after "version") and as the
// right-button entry reads them (always characters 6 to 8).
#include "update/archive_version.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qx {
namespace {

struct Case {
  const char* name;
  const char* shown;                   // ArchiveVersionText
  std::optional<std::int32_t> number;  // ArchiveVersionNo
  std::optional<std::int32_t> right;   // VersionCharsAt(name, 6)
};

TEST(ArchiveVersionTest, ReadsTheThreeVersionCharacters) {
  const Case cases[] = {
      {"patch295.zip", "295", 295, 295},
      {"PATCH295.ZIP", "295", 295, 295},
      {"Patch301.zip", "301", 301, 301},
      {"PaTch301.zip", "301", 301, 301},
      {"version300.zip", "300", 300, std::nullopt},  // "on3" for the right button
      {"version1000.zip", "100", 100, std::nullopt},  // the first three digits of the number
      {"version2147483647.zip", "214", 214, std::nullopt},
      {"version095.zip", "095", 95, std::nullopt},
      {"version95.zip", "95.", std::nullopt, std::nullopt},
      {"version0.zip", "0.z", std::nullopt, std::nullopt},
      {"version-12.zip", "-12", std::nullopt, std::nullopt},
      {"version+12.zip", "+12", std::nullopt, std::nullopt},
      {"version 12.zip", " 12", std::nullopt, std::nullopt},
      {"version30", "30", std::nullopt, std::nullopt},  // too short
      // Starts with "pat": characters 6 to 8 are "95.".
      {"patc295.zip", "95.", std::nullopt, std::nullopt},
      {"abcde123", "3", std::nullopt, 123},
      {"abcde12", "", std::nullopt, std::nullopt},
      {"pat", "", std::nullopt, std::nullopt},  // "PAT", nothing from the 6th character on
      {"patch", "", std::nullopt, std::nullopt},
      {"patch2", "2", std::nullopt, std::nullopt},  // shorter names show what is there
      {"version", "", std::nullopt, std::nullopt},
      {"version3", "3", std::nullopt, std::nullopt},
      {"versio", "", std::nullopt, std::nullopt},
      {"pa", "", std::nullopt, std::nullopt},  // too short to be "PAT": the 8th-character rule
      {"x", "", std::nullopt, std::nullopt},
      {"", "", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.name + "\"");
    EXPECT_EQ(ArchiveVersionText(c.name), c.shown);
    EXPECT_EQ(ArchiveVersionNo(c.name), c.number);
    EXPECT_EQ(VersionCharsAt(c.name, 6), c.right);
  }
}

TEST(ArchiveVersionTest, PositionOutsideTheNameIsNoNumber) {
  EXPECT_EQ(VersionCharsAt("123", 1), 123);
  EXPECT_EQ(VersionCharsAt("123", 2), std::nullopt);
  EXPECT_EQ(VersionCharsAt("123", 0), std::nullopt);
  EXPECT_EQ(VersionCharsAt("123", static_cast<std::size_t>(-1)), std::nullopt);
}

}  // namespace
}  // namespace qx
