
/*
 * Tests how paths from the POS settings are split and turned into host paths. FolderOf keeps a
 * path up to its last backslash, slash or drive colon. ToHostPath maps a drive letter through the
 * Wine prefix's dosdevices entry and matches existing folders and files without regard to case.
 * The fixture builds a prefix with one executable under drive C before each test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host_path.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/wine_prefix.h"

namespace qx {
namespace {

TEST(FolderOfTest, UpToLastSeparatorOrColon) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"c:\\vintaro\\vintaro.exe", "c:\\vintaro\\"},
      {"c:vintaro.exe", "c:"},
      {"vintaro.exe", ""},
      {"", ""},
      {"\\\\server\\share\\pos.exe", "\\\\server\\share\\"},
      {"/opt/pos/vintaro.exe", "/opt/pos/"},
      {"d:\\", "d:\\"},
  };
  // The input is streamed on failure so the failing case is named.
  for (const auto& c : cases) EXPECT_EQ(FolderOf(c.in), c.out) << c.in;
}

#ifndef _WIN32
// Windows opens the settings' paths as they stand; only elsewhere do they go
// through the Wine prefix.
class HostPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The mixed-case spellings on disk make the lookups below show case folding, since the
    // settings ask for lowercase names.
    std::filesystem::create_directories(prefix_.drive_c() / "Vintaro");
    test::WriteFile((prefix_.drive_c() / "Vintaro" / "VINTARO.EXE").string(), "x");
  }
  test::WinePrefix prefix_;
};

TEST_F(HostPathTest, DriveLetterGoesThroughThePrefixDriveMapWithoutRegardToCase) {
  const std::string drive = prefix_.path().string() + "/dosdevices/c:";
  EXPECT_EQ(platform::ToHostPath(PosPath("c:\\vintaro\\vintaro.exe")), drive + "/Vintaro/VINTARO.EXE");
  EXPECT_EQ(platform::ToHostPath(PosPath("C:\\VINTARO\\")), drive + "/Vintaro/");
  EXPECT_EQ(platform::ToHostPath(PosPath("c:\\")), drive + "/");
  // A file not yet there keeps the spelling it was given.
  EXPECT_EQ(platform::ToHostPath(PosPath("c:\\vintaro\\new.ini")), drive + "/Vintaro/new.ini");
  // ".." cannot climb above the drive's root.
  EXPECT_EQ(platform::ToHostPath(PosPath("c:\\..\\..\\etc\\passwd")), drive + "/etc/passwd");
  EXPECT_TRUE(std::filesystem::exists(platform::ToHostPath(PosPath("c:\\vintaro\\vintaro.exe"))));
}

TEST_F(HostPathTest, ARelativePrefixIsTakenFromTheWorkingFolderOnce) {
  const auto cwd = std::filesystem::current_path();
  // The working folder moves to the prefix's parent so that the relative WINEPREFIX names the
  // prefix.
  std::filesystem::current_path(prefix_.path().parent_path());
  // The trailing slash must not show up doubled in the result.
  const test::ScopedEnv relative("WINEPREFIX", prefix_.path().filename().string() + "/");
  const std::string resolved = platform::ToHostPath(PosPath("c:\\vintaro\\vintaro.exe"));
  // Restored before the checks: the result must still exist afterwards, so it cannot depend on the
  // working folder.
  std::filesystem::current_path(cwd);
  EXPECT_EQ(resolved, prefix_.path().string() + "/dosdevices/c:/Vintaro/VINTARO.EXE");
  EXPECT_TRUE(std::filesystem::exists(resolved));
}

TEST_F(HostPathTest, AbsolutePosixPathStandsAsItIs) {
  // A path without a drive letter is not looked up in the prefix.
  EXPECT_EQ(platform::ToHostPath(PosPath("/opt/pos/vintaro.exe")), "/opt/pos/vintaro.exe");
}
#endif

}  // namespace
}  // namespace qx
