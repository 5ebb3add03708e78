// The banner's caption and colour per store type.
#include "update/version_banner.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(VersionBannerTest, CaptionAndColourFollowTheStoreType) {
  VersionBanner b = MakeVersionBanner(0, "2.9.6", "version300.zip");
  EXPECT_EQ(b.caption, "Local Liquor Version 296 Web Version 300");
  EXPECT_EQ(b.colour, (Rgb{0xA6, 0xCA, 0xF0}));

  b = MakeVersionBanner(2, "2.9.6", "patch295.zip");
  EXPECT_EQ(b.caption, "Local Party/Smoke Version 296 Web Version 295");
  EXPECT_EQ(b.colour, (Rgb{0xFF, 0xFF, 0x00}));

  // Only 2 is a Party/Smoke store.
  EXPECT_EQ(MakeVersionBanner(1, "2.9.6", "patch295.zip").colour, kLiquorColour);
}

}  // namespace
}  // namespace qx
