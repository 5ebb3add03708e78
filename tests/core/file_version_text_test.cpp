/*
 * Checks GetFileVersionText against PE fixtures: a fixture with a version resource yields its
 * text, and a missing file, a file without resources or without a version block, and a folder each
 * yield empty text. Off Windows it also expects empty text at once for a FIFO, and it resolves
 * drive-letter paths through PosPath into a temporary Wine prefix, matching names without regard
 * to case.
 */
#include "core/file_version_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "support/wine_prefix.h"

namespace qx {
namespace {

// QX_FIXTURE_DIR is a string macro, so fixture paths do not depend on the working directory.
std::string Fixture(const std::string& name) { return std::string(QX_FIXTURE_DIR) + "/pe/" + name; }

TEST(GetFileVersionTextTest, EmptyTextForMissingFileNoResourceOrOtherBlock) {
  struct Case { std::string path; const char* text; };
  const Case cases[] = {
      {Fixture("e4_padded.exe"), "2.9.5"},
      {Fixture("missing.exe"), ""},
      {Fixture("resources_no_version.exe"), ""},
      {Fixture("no_resources.exe"), ""},
      {Fixture("b0_only.exe"), ""},
      {std::string(QX_FIXTURE_DIR) + "/pe", ""},  // a folder
  };
  for (const auto& c : cases) EXPECT_EQ(GetFileVersionText(c.path), c.text) << c.path;
}

#ifndef _WIN32
TEST(GetFileVersionTextTest, NamedPipeGivesEmptyTextWithoutWaitingForAWriter) {
  test::TempDir dir;
  const std::string fifo = dir.file("vintaro.exe");
  // A FIFO opened for reading blocks until a writer opens it, and none ever does here, so the test
  // returns only if GetFileVersionText does not wait on it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(GetFileVersionText(fifo), "");
}

// The settings keep the POS path as Windows writes it; here it is found
// through the Wine prefix's drive map.
class GetFileVersionTextWineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto folder = prefix_.drive_c() / "Vintaro";
    std::filesystem::create_directories(folder);
    // The copies are spelled Vintaro and VINTARO.EXE, while the lookups below use other cases.
    std::filesystem::copy_file(Fixture("e4_padded.exe"), folder / "VINTARO.EXE");
    std::filesystem::copy_file(Fixture("b0_only.exe"), folder / "Other.exe");
  }
  test::WinePrefix prefix_;
};

TEST_F(GetFileVersionTextWineTest, DriveLetterPathGoesThroughThePrefix) {
  EXPECT_EQ(GetFileVersionText(PosPath("c:\\vintaro\\vintaro.exe")), "2.9.5");
  EXPECT_EQ(GetFileVersionText(PosPath("C:\\VINTARO\\VINTARO.EXE")), "2.9.5");
  EXPECT_EQ(GetFileVersionText(PosPath("c:\\vintaro\\other.exe")), "");
  EXPECT_EQ(GetFileVersionText(PosPath("c:\\vintaro\\missing.exe")), "");
  EXPECT_EQ(GetFileVersionText(PosPath("d:\\vintaro\\vintaro.exe")), "");  // no such drive
}
#endif

}  // namespace
}  // namespace qx
