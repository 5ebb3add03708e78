// Hostile archives (a few hundred KB that unpack to far more than the
// drive holds, entries that share one stretch of data, thousands of files
// on a drive with room for few) against a POS drive that is a real small
// file system.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "commands/apply_patch.h"
#include "commands/unfinished_patch.h"
#include "patch_texts.h"
#include "platform/qx_error.h"
#include "support/patch_world.h"
#include "support/small_drive.h"

namespace qx {
namespace {

namespace fs = std::filesystem;
using test::PatchWorld;
using test::ReadFile;

constexpr std::uint64_t kMiB = 1024 * 1024;

class ArchiveLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override { w.AsForTheClick(); }

  // Makes drive c: a file system of `bytes` with room for `files` files,
  // holding the POS executable of 2.9.6 only.
  void SmallDriveC(std::uint64_t bytes, std::uint64_t files) {
#ifdef _WIN32
    (void)bytes;
    (void)files;
    GTEST_SKIP() << "a small drive is a tmpfs mount: Linux only";
#else
    small.emplace(w.drive_c(), bytes, files);
    if (!small->mounted()) GTEST_SKIP() << small->why_not();
#endif
    fs::create_directories(w.pos_folder());
    w.InstallPos("vintaro_296.exe");
  }

  PatchEnd Click() {
    return ApplyNewestUpdate(w.state, w.window, w.server, w.thursday, test::EnglishMonth);
  }

  PatchWorld w;
#ifndef _WIN32
  std::optional<test::SmallDrive> small;  // unmounted before the world goes
#endif
};

struct SpaceCase {
  const char* fixture;
  PatchEnd end;
  const char* needs;  // what the refusal says the archive needs; null when it fits
};
void PrintTo(const SpaceCase& c, std::ostream* os) { *os << c.fixture; }

class ArchiveSpaceTest : public ArchiveLimitsTest, public ::testing::WithParamInterface<SpaceCase> {};

// 32 MiB of drive: the bomb (256 MiB of zeros in 255 KB) is refused before
// anything is written; a tree that fits is not.
TEST_P(ArchiveSpaceTest, ArchiveLargerThanTheFreeSpaceIsRefusedBeforeWriting) {
  SmallDriveC(32 * kMiB, 1000);
  if (IsSkipped()) return;
  w.PublishArchive("version300.zip", GetParam().fixture);
  w.window.answers = {ModalResult::Yes};

  EXPECT_EQ(Click(), GetParam().end);

  if (GetParam().needs == nullptr) {
    EXPECT_EQ(w.DriveFiles(), test::TreeFiles());
    return;
  }
  const std::vector<std::string> dialogs = w.Dialogs();
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(dialogs[0], test::kUpdateQuestion);
  EXPECT_EQ(dialogs[1], test::kAllOut);
  EXPECT_EQ(dialogs[2].rfind("ShowMessagePos|There is not enough free space on c:\\ for this "
                             "update.\rIt needs " + std::string(GetParam().needs) + " and only ",
                             0),
            0u)
      << dialogs[2];
  EXPECT_NE(dialogs[2].find("Nothing was changed."), std::string::npos) << dialogs[2];
  EXPECT_EQ(w.window.MessagePanel(), "The Update was not started.");
  // Not a byte of it on the drive, and nothing to finish later.
  EXPECT_EQ(w.DriveFiles(), (std::set<std::string>{"vintaro/vintaro.exe"}));
  EXPECT_LT(fs::space(w.drive_c()).available, 32 * kMiB + 1);
  EXPECT_GT(fs::space(w.drive_c()).available, 31 * kMiB);
  EXPECT_FALSE(UnfinishedPatch(w.state.shared.app_dir).has_value());
  EXPECT_EQ(w.window.hide_to_tray_calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Archives, ArchiveSpaceTest,
                         ::testing::Values(SpaceCase{"bomb_zeros.zip", PatchEnd::kNoSpace, "256 MB"},
                                           SpaceCase{"tree_infozip.zip", PatchEnd::kComplete,
                                                     nullptr}));

// Room for 200 files, 3,000 in the archive: the extraction stops at the
// first file the drive has no room for and says so once.
TEST_F(ArchiveLimitsTest, DriveOutOfFilesStopsAtTheFirstRefusalWithOneMessage) {
  SmallDriveC(64 * kMiB, 200);
  if (IsSkipped()) return;
  w.PublishArchive("version300.zip", "many_files.zip");
  w.window.answers = {ModalResult::Yes};

  EXPECT_EQ(Click(), PatchEnd::kIncomplete);

  const std::vector<std::string> dialogs = w.Dialogs();
  ASSERT_EQ(dialogs.size(), 3u) << dialogs.back();
  EXPECT_EQ(dialogs[2].rfind("ShowMessagePos|The drive c:\\ is full: the update stopped at "
                             "vintaro/many/f",
                             0),
            0u)
      << dialogs[2];
  EXPECT_NE(dialogs[2].find("The Update is NOT complete."), std::string::npos) << dialogs[2];
  EXPECT_EQ(w.window.MessagePanel(), "The Update is NOT complete, there were errors.");
  // The items stopped where the drive stopped them.
  const std::size_t written = w.DriveFiles().size();
  EXPECT_GT(written, 100u);
  EXPECT_LT(written, 200u);
  // Half-applied: the next click offers it again.
  EXPECT_EQ(UnfinishedPatch(w.state.shared.app_dir), std::optional<std::string>("version300.zip"));
}

// 500 directory entries that all point at one 20 MB entry's data (10 GB if
// each were unpacked): the archive does not open, nothing is written and the
// copy is not kept.
TEST_F(ArchiveLimitsTest, OverlappingEntriesAreRefusedBeforeTheQuestion) {
  w.PublishArchive("version300.zip", "overlap.zip");
  w.window.answers = {ModalResult::Yes};

  try {
    Click();
    ADD_FAILURE() << "no error";
  } catch (const QxError& e) {
    EXPECT_NE(std::string(e.what()).find("inconsistent"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(w.Dialogs().empty());
  EXPECT_EQ(w.DriveFiles(), (std::set<std::string>{"vintaro/vintaro.exe"}));
  EXPECT_TRUE(fs::is_empty(w.update_folder()));
}

}  // namespace
}  // namespace qx
