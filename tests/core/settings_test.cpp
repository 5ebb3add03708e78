#include "core/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/path_text.h"
#include "platform/qx_error.h"
#include "support/temp_dir.h"
#include "support/wine.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

// The utility's folder with its settings file; the executable need not
// exist for the settings, only its path.
class SettingsTest : public ::testing::Test {
 protected:
  // Only the path matters: the settings file name is this path with ".ini" added, as
  // SettingsFilePath confirms in the first test.
  std::string Exe() const { return dir_.file("qx_update"); }
  std::string Settings() const { return dir_.file("qx_update.ini"); }
  // The folder as app_dir keeps it: with this platform's separator at the end.
  std::string AppDir() const { return dir_.path().string() + kPathSep; }
  void WriteSettings(const std::string& text) const { test::WriteFile(Settings(), text); }
  // Leaves only read bits, so the loader's or saver's write fails and its error path can be
  // checked.
  void MakeReadOnly(const std::string& path) const {
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }

  test::TempDir dir_;
  SharedState state_;
};

// With no file, the defaults go into the state and the file is created with CR LF line ends,
// holding only path and data; xfer stays true in memory but is not written.
TEST_F(SettingsTest, FirstStartCreatesTheFileWithPathAndData) {
  LoadSettings(state_, Exe());
  EXPECT_EQ(state_.app_dir, AppDir());
  EXPECT_EQ(state_.pos_exe_path.text(), "c:\\vintaro\\vintaro.exe");
  EXPECT_EQ(state_.pos_dir.text(), "c:\\vintaro\\");
  EXPECT_FALSE(state_.send_data);
  EXPECT_TRUE(state_.xfer);
  EXPECT_EQ(test::ReadFile(Settings()), "[vintaro]\r\npath=c:\\vintaro\\vintaro.exe\r\ndata=0\r\n");
  EXPECT_EQ(SettingsFilePath(state_), Settings());
}

TEST_F(SettingsTest, FileWithOnlyDataGetsNoPathWrittenBack) {
  WriteSettings("[vintaro]\r\ndata=1\r\n");
  // Two starts in a row show that the default path is used in memory yet never added to a file
  // that lacks it, while a file that already has data is left byte for byte.
  for (int start = 0; start < 2; ++start) {
    SharedState state;
    LoadSettings(state, Exe());
    EXPECT_EQ(state.pos_exe_path.text(), "c:\\vintaro\\vintaro.exe");
    EXPECT_TRUE(state.send_data);
    EXPECT_EQ(test::ReadFile(Settings()), "[vintaro]\r\ndata=1\r\n");
  }
}

TEST_F(SettingsTest, ExistingFileKeepsEverythingButData) {
  // Section and key names match whatever their case, and the value loses its surrounding spaces;
  // data=0 goes at the end of the matching section, before [other], with the comment line kept.
  WriteSettings("; set up by support\r\n[Vintaro]\r\nPath = d:\\pos\\pos.exe \r\nxfer=0\r\n[other]\r\nk=v\r\n");
  LoadSettings(state_, Exe());
  EXPECT_EQ(state_.pos_exe_path.text(), "d:\\pos\\pos.exe");
  EXPECT_EQ(state_.pos_dir.text(), "d:\\pos\\");
  EXPECT_FALSE(state_.xfer);
  if (test::UnderWine()) GTEST_SKIP() << "Wine's profile functions rewrite the whole file";
  EXPECT_EQ(test::ReadFile(Settings()),
            "; set up by support\r\n[Vintaro]\r\nPath = d:\\pos\\pos.exe \r\nxfer=0\r\ndata=0\r\n[other]\r\nk=v\r\n");
}

TEST_F(SettingsTest, ValuesReadAsTheIniReaderDoes) {
  struct Case {
    const char* file;
    bool send_data;
    bool xfer;
    const char* pos_dir;
  };
  // Worked values: xfer=yes stays true, xfer=0x0 reads as zero so false, data=2 is nonzero so
  // true, data=$0 is false and an empty xfer keeps true; a bare file name gives an empty pos_dir,
  // "d:vintaro.exe" gives "d:", and the quotes around a path are dropped.
  const Case cases[] = {
      {"[vintaro]\r\nxfer=yes\r\n", false, true, "c:\\vintaro\\"},
      {"[vintaro]\r\nxfer=0x0\r\n", false, false, "c:\\vintaro\\"},
      {"[vintaro]\r\ndata=2\r\n", true, true, "c:\\vintaro\\"},
      {"[vintaro]\r\ndata=$0\r\nxfer=\r\n", false, true, "c:\\vintaro\\"},
      {"[vintaro]\r\npath=vintaro.exe\r\n", false, true, ""},
      {"[vintaro]\r\npath=d:vintaro.exe\r\n", false, true, "d:"},
      {"[vintaro]\r\npath=\"e:\\quoted\\pos.exe\"\r\n", false, true, "e:\\quoted\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteSettings(c.file);
    SharedState state;
    LoadSettings(state, Exe());
    EXPECT_EQ(state.send_data, c.send_data);
    EXPECT_EQ(state.xfer, c.xfer);
    EXPECT_EQ(state.pos_dir.text(), c.pos_dir);
  }
}

// The old file is removed before anything is read, so its path and data=1 never reach the state.
TEST_F(SettingsTest, OldSettingsFileIsDeletedAndNeverRead) {
  test::WriteFile(dir_.file("qxupdate.ini"), "[vintaro]\r\npath=z:\\old.exe\r\ndata=1\r\n");
  LoadSettings(state_, Exe());
  EXPECT_FALSE(fs::exists(dir_.file("qxupdate.ini")));
  EXPECT_EQ(state_.pos_exe_path.text(), "c:\\vintaro\\vintaro.exe");
  EXPECT_FALSE(state_.send_data);
}

TEST_F(SettingsTest, OldSettingsNameThatCannotBeDeletedIsIgnored) {
  // A folder under the old name cannot be removed as a file; loading goes on without error and
  // still creates the new file.
  fs::create_directory(dir_.file("qxupdate.ini"));
  test::WriteFile(dir_.file("qxupdate.ini/inside"), "x");
  LoadSettings(state_, Exe());
  EXPECT_TRUE(fs::exists(Settings()));
}

// The file's values reach the state and the old file is removed before the write-back fails, so
// the error comes last and the read-only file keeps its content.
TEST_F(SettingsTest, ReadOnlyFileRaisesAfterTheValuesAreRead) {
  if (test::UnderWine()) GTEST_SKIP() << "Wine lets root write a read-only file";
  const std::string content = "[vintaro]\r\npath=d:\\pos\\pos.exe\r\ndata=1\r\nxfer=0\r\n";
  WriteSettings(content);
  MakeReadOnly(Settings());
  test::WriteFile(dir_.file("qxupdate.ini"), "");
  try {
    LoadSettings(state_, Exe());
    ADD_FAILURE() << "no error raised";
  } catch (const QxError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + Settings());
  }
  EXPECT_EQ(state_.app_dir, AppDir());
  EXPECT_EQ(state_.pos_exe_path.text(), "d:\\pos\\pos.exe");
  EXPECT_EQ(state_.pos_dir.text(), "d:\\pos\\");
  EXPECT_TRUE(state_.send_data);
  EXPECT_FALSE(state_.xfer);
  EXPECT_EQ(test::ReadFile(Settings()), content);
  EXPECT_FALSE(fs::exists(dir_.file("qxupdate.ini")));
}

// The defaults are set before the write fails, and the missing folder is not created.
TEST_F(SettingsTest, MissingFolderRaisesOnFirstStartWithDefaultsInPlace) {
  const std::string exe = dir_.file("gone/qx_update");
  try {
    LoadSettings(state_, exe);
    ADD_FAILURE() << "no error raised";
  } catch (const QxError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + dir_.file("gone/qx_update.ini"));
  }
  EXPECT_EQ(state_.pos_exe_path.text(), "c:\\vintaro\\vintaro.exe");
  EXPECT_TRUE(state_.xfer);
  EXPECT_FALSE(fs::exists(dir_.file("gone")));
}

TEST_F(SettingsTest, SaveChangesThePathAtOnceButNotPosDirOrXfer) {
  WriteSettings("[vintaro]\r\npath=d:\\pos\\pos.exe\r\ndata=1\r\n");
  LoadSettings(state_, Exe());
  ASSERT_TRUE(state_.xfer);

  // The third argument is the xfer value written to the file, here as xfer=0 added after data.
  SaveSettings(state_, "e:\\new\\pos.exe", false);  // "Active Xfer" unticked

  EXPECT_EQ(state_.pos_exe_path.text(), "e:\\new\\pos.exe");
  EXPECT_EQ(state_.pos_dir.text(), "d:\\pos\\");
  EXPECT_TRUE(state_.xfer);
  EXPECT_TRUE(state_.send_data);
  EXPECT_EQ(test::ReadFile(Settings()), "[vintaro]\r\npath=e:\\new\\pos.exe\r\ndata=1\r\nxfer=0\r\n");

  // The next start reads what was saved.
  SharedState next;
  LoadSettings(next, Exe());
  EXPECT_EQ(next.pos_dir.text(), "e:\\new\\");
  EXPECT_FALSE(next.xfer);
}

// The new path is taken into the state before the write is tried, so it stays even though the
// write raises and the file is unchanged.
TEST_F(SettingsTest, SaveOnReadOnlyFileRaisesWithThePathAlreadyTaken) {
  if (test::UnderWine()) GTEST_SKIP() << "Wine lets root write a read-only file";
  const std::string content = "[vintaro]\r\npath=d:\\pos\\pos.exe\r\ndata=0\r\nxfer=1\r\n";
  WriteSettings(content);
  LoadSettings(state_, Exe());
  MakeReadOnly(Settings());
  try {
    SaveSettings(state_, "e:\\new\\pos.exe", false);
    ADD_FAILURE() << "no error raised";
  } catch (const QxError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + Settings());
  }
  EXPECT_EQ(state_.pos_exe_path.text(), "e:\\new\\pos.exe");
  EXPECT_EQ(state_.pos_dir.text(), "d:\\pos\\");
  EXPECT_TRUE(state_.xfer);
  EXPECT_EQ(test::ReadFile(Settings()), content);
}

// Only the first parameter counts, compared whole and without regard to case; no spaces are
// trimmed and nothing longer or shorter matches.
TEST(ParseDebugSwitchTest, OnlyTheFirstParameterInAnyCase) {
  struct Case {
    std::vector<std::string> parameters;
    bool debug;
  };
  const Case cases[] = {
      {{}, false},
      {{"/DEBUG"}, true},
      {{"/debug"}, true},
      {{"/Debug"}, true},
      {{"/debug", "more"}, true},
      {{"x", "/DEBUG"}, false},
      {{"", "/DEBUG"}, false},
      {{"/DEBUGX"}, false},
      {{"-debug"}, false},
      {{" /debug"}, false},
      {{"/debu"}, false},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& p : c.parameters) shown += "[" + p + "]";
    EXPECT_EQ(ParseDebugSwitch(c.parameters), c.debug) << shown;
  }
}

// The caption is the title followed by the executable's file version, or by nothing when the image
// has no such version or is missing.
TEST(MainCaptionTest, FileVersionOfTheExecutableAfterTheTitle) {
  const std::string pe = std::string(QX_FIXTURE_DIR) + "/pe/";
  EXPECT_EQ(MainCaption(pe + "e4_padded.exe"), "QX Updater ver 2.9.5");
  EXPECT_EQ(MainCaption(pe + "b0_only.exe"), "QX Updater ver ");
  EXPECT_EQ(MainCaption(pe + "missing.exe"), "QX Updater ver ");
}

}  // namespace
}  // namespace qx
