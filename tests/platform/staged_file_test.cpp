// A staged file takes its name only when whole, and leaves nothing behind
// when it is dropped or cannot be put in place.
#include "platform/staged_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "platform/path_text.h"
#include "support/temp_dir.h"

namespace qx::platform {
namespace {

namespace fs = std::filesystem;

// Every entry's name in UTF-8, so a leftover staging file shows up as an extra name in the
// comparisons below.
std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.insert(PathToUtf8(e.path().filename()));
  return out;
}

// Runs Open, Write and Commit in that order and returns the first failure's text, empty when all
// succeed; Write reports only true or false, hence the fixed message.
std::string Stage(StagingFolder& folder, const std::string& name, const std::string& bytes,
                  std::optional<std::int64_t> modified = std::nullopt) {
  StagedFile file;
  if (std::string why = file.Open(folder, name); !why.empty()) return why;
  if (!file.Write(bytes.data(), bytes.size())) return "write failed";
  return file.Commit(modified);
}

TEST(StagedFileTest, ANewFileAppearsWholeWithItsDate) {
  test::TempDir dir;
  StagingFolder folder(PathToUtf8(dir.path()));
  const std::int64_t date = 1700000000;  // 14 November 2023
  EXPECT_EQ(Stage(folder, "vintaro.exe", "new program", date), "");
  EXPECT_EQ(test::ReadFile(dir.file("vintaro.exe")), "new program");
  const auto written = fs::last_write_time(dir.path() / "vintaro.exe");
  // The file time goes to the system clock and then to whole seconds since the epoch, the unit
  // passed to Commit.
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(
                std::chrono::file_clock::to_sys(written).time_since_epoch())
                .count(),
            date);
  // Only the final name is left, with no staging file beside it.
  EXPECT_EQ(NamesIn(dir.path()), (std::set<std::string>{"vintaro.exe"}));
}

TEST(StagedFileTest, AnExistingFileIsReplaced) {
  test::TempDir dir;
  // The old text is longer, so reading back exactly "new" shows the file was replaced as a whole
  // and not overwritten in place.
  test::WriteFile(dir.file("readme.txt"), "the old text, longer than the new one");
  StagingFolder folder(PathToUtf8(dir.path()));
  EXPECT_EQ(Stage(folder, "readme.txt", "new"), "");
  EXPECT_EQ(test::ReadFile(dir.file("readme.txt")), "new");
  EXPECT_EQ(NamesIn(dir.path()), (std::set<std::string>{"readme.txt"}));
}

TEST(StagedFileTest, AFileDroppedBeforeItsCommitLeavesNothing) {
  test::TempDir dir;
  test::WriteFile(dir.file("daily.rpt"), "the good report");
  StagingFolder folder(PathToUtf8(dir.path()));
  {
    // Destroyed at the end of the block without a Commit.
    StagedFile file;
    ASSERT_EQ(file.Open(folder, "daily.rpt"), "");
    ASSERT_TRUE(file.Write("cut sh", 6));
  }
  EXPECT_EQ(test::ReadFile(dir.file("daily.rpt")), "the good report");
  EXPECT_EQ(NamesIn(dir.path()), (std::set<std::string>{"daily.rpt"}));
}

TEST(StagedFileTest, AFolderUnderTheNameStaysAndTheFileIsGone) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "reports" / "inside");
  StagingFolder folder(PathToUtf8(dir.path()));
  // A folder with an entry in it holds the target name, so putting the file in place must fail
  // with a message naming it.
  const std::string why = Stage(folder, "reports", "a file");
  EXPECT_NE(why.find("reports"), std::string::npos) << why;
  EXPECT_TRUE(fs::is_directory(dir.path() / "reports" / "inside"));
  EXPECT_EQ(NamesIn(dir.path()), (std::set<std::string>{"reports"}));
}

TEST(StagedFileTest, AMissingFolderIsReported) {
  test::TempDir dir;
  // The staging folder does not exist; staging must report that and not create it.
  StagingFolder folder(PathToUtf8(dir.path() / "missing"));
  EXPECT_NE(Stage(folder, "a.txt", "x"), "");
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

}  // namespace
}  // namespace qx::platform
