// The commands behind the main window, on the server and the self-update
// the entry sequence gives them, against a real FTP server.
#include "commands/update_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "support/patch_world.h"
#include "support/recording_progress.h"
#include "update/sha256.h"

namespace qx {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The utility is a real executable of version 2.9.5, as the entry sequence
// makes its self-update: without a log until the window's creation sets it.
class UpdateCommandsTest : public ::testing::Test {
 protected:
  UpdateCommandsTest()
      : self_update(MakeSelfUpdateSettings(w.server, Own(), {"/DEBUG"}), webwiz),
        commands(w.server, self_update, w.thursday, test::EnglishMonth) {
    w.InstallPos("vintaro_296.exe");
    w.PublishManifest(300, 295);
    w.state.shared.sys_type = 1;
  }

  std::string Own() {
    const std::string own = w.app.file("qx_update");
    if (!fs::exists(own)) fs::copy_file(test::PosExeFixture("vintaro_295.exe"), own);
    return own;
  }

  test::PatchWorld w;
  test::RecordingProgress webwiz;
  SelfUpdater self_update;
  UpdateCommands commands;
};

// An error during the window's creation skips only the log settings: the
// utility still asks for and installs a newer version of itself that
// session, without a log until the creation sets one.
TEST_F(UpdateCommandsTest, TheSelfUpdateWorksAlsoWhenCreationSkippedItsLog) {
  const std::string fresh = test::ReadFile(test::PosExeFixture("vintaro_296.exe"));  // 2.9.6
  w.PublishFile("qx_update_296", fresh);
  w.PublishFile("qx_update.INF", "[WebUpdate]\nversion=2.9.6\nfile=qx_update_296\nsize=" +
                                     std::to_string(fresh.size()) + "\nsha256=" +
                                     Sha256Hex(fresh) + "\n");
  // The wizard makes the utility's folder the working folder.
  struct KeepWorkingFolder {
    std::error_code ec;
    fs::path saved = fs::current_path(ec);  // an earlier test's folder may have gone
    ~KeepWorkingFolder() {
      if (!saved.empty()) fs::current_path(saved, ec);
    }
  } keep;
  SelfUpdateSettings settings = MakeSelfUpdateSettings(w.server, Own(), {"/DEBUG"});
  int restarts = 0;
  settings.restart = [&](const std::string&, const std::vector<std::string>&) { ++restarts; };
  SelfUpdater unlogged(settings, webwiz);
  UpdateCommands after_error(w.server, unlogged, w.thursday, test::EnglishMonth);

  after_error.CheckForUpdate(w.state, w.window);

  EXPECT_THAT(w.Retrieved(), ElementsAre("qx_update.INF", "qx_update_296"));
  EXPECT_EQ(test::ReadFile(Own()), fresh);
  EXPECT_EQ(restarts, 1);
  EXPECT_FALSE(fs::exists(w.app.file("update.log")));
}

TEST_F(UpdateCommandsTest, TheSelfUpdateLogsOnceTheLogIsSet) {
  commands.CheckForUpdate(w.state, w.window);
  EXPECT_THAT(w.ftp.Commands(), Contains(HasSubstr("qx_update.INF")));
  EXPECT_FALSE(fs::exists(w.app.file("update.log")));

  commands.SetUpdateLog(w.state.shared);
  commands.CheckForUpdate(w.state, w.window);
  EXPECT_THAT(test::ReadFile(w.app.file("update.log")), HasSubstr("running 2.9.5"));
}

TEST_F(UpdateCommandsTest, TheCheckRunsAgainstTheGivenServer) {
  commands.SetUpdateLog(w.state.shared);
  commands.CheckForUpdate(w.state, w.window);
  EXPECT_EQ(w.state.update.web_version_no, 300);
  EXPECT_EQ(w.state.update.local_version_no, 296);
  EXPECT_EQ(w.window.banner_caption, "Local Liquor Version 296 Web Version 300");
  EXPECT_EQ(w.window.notes, (std::vector<std::string>{"Release notes", "full update"}));
  // Not quiet: the offer's box.
  ASSERT_EQ(w.window.shown.size(), 1u);
  EXPECT_EQ(w.window.shown[0].text, "Patch is available Version 300");
}

TEST_F(UpdateCommandsTest, BothPatchEntriesWorkTheGivenServer) {
  w.PublishArchive("version300.zip", "tree_infozip.zip");
  w.window.answers = {ModalResult::No};
  commands.ApplyNewestUpdate(w.state, w.window);
  EXPECT_THAT(w.ftp.CommandsNamed("RETR"), Contains(HasSubstr("version300.zip")));

  // What the click left is what the right button fetches afresh.
  w.ftp.ClearCommands();
  w.state.update.install_archive = "patch295.zip";
  w.PublishArchive("patch295.zip", "tree_pyzip.zip");
  commands.ApplyCheckedArchive(w.state, w.window);
  EXPECT_THAT(w.ftp.CommandsNamed("RETR"), Contains(HasSubstr("patch295.zip")));
}

}  // namespace
}  // namespace qx
