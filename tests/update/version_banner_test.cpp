// The banner's three characters from an archive name, and its caption and
// colour per store type.
#include <gtest/gtest.h>

#include "update/version_banner.h"

namespace qx {
namespace {

TEST(ArchiveVersionText, TakesThreeCharactersAfterThePrefix) {
  struct Case {
    const char* archive;
    const char* shown;
  };
  const Case cases[] = {
      {"patch295.zip", "295"},
      {"PATCH295.ZIP", "295"},
      {"PaTch301.zip", "301"},
      {"version300.zip", "300"},
      {"version0.zip", "0.z"},
      {"version1000.zip", "100"},
      {"pat", ""},        // "PAT" prefix, nothing from the 6th character on
      {"patch", ""},
      {"patch2", "2"},    // shorter names show what is there
      {"version", ""},
      {"version3", "3"},
      {"versio", ""},
      {"pa", ""},         // too short to be "PAT": the 8th-character rule
      {"", ""},
      {"x", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    EXPECT_EQ(ArchiveVersionText(c.archive), c.shown);
  }
}

TEST(VersionBanner, CaptionAndColourFollowTheStoreType) {
  AppState state;
  state.update.local_version_text = "2.9.6";
  state.update.install_archive = "version300.zip";
  VersionBanner b = MakeVersionBanner(state);
  EXPECT_EQ(b.caption, "Local Liquor Version 296 Web Version 300");
  EXPECT_EQ(b.colour, (Rgb{0xA6, 0xCA, 0xF0}));

  state.shared.sys_type = 2;
  state.update.install_archive = "patch295.zip";
  b = MakeVersionBanner(state);
  EXPECT_EQ(b.caption, "Local Party/Smoke Version 296 Web Version 295");
  EXPECT_EQ(b.colour, (Rgb{0xFF, 0xFF, 0x00}));

  // Only 2 is a Party/Smoke store.
  state.shared.sys_type = 1;
  EXPECT_EQ(MakeVersionBanner(state).colour, kLiquorColour);
}

}  // namespace
}  // namespace qx
