/*
 * Tests ApplyCheckedArchive, the command that installs the archive an earlier check left in
 * update_archive. Each test runs against a PatchWorld with a fake FTP server and a recording
 * window. The tests check the server's commands, the panel steps, the dialogs in order, the files
 * on the drive and the update state. The parameterised suite shows that a name with no version
 * digits ends the command after a single listing.
 */
#include "commands/apply_checked_archive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "patch_texts.h"
#include "support/patch_world.h"

namespace qx {
namespace {

namespace fs = std::filesystem;
using test::PatchWorld;
using test::ReadFile;
using test::WriteFile;

const std::string& kQuestion = test::kPatchQuestion;
using test::kAllOut;
using test::kComplete;
using test::TreeFiles;

// A Party/Smoke store whose last check chose "patch295.zip", on a Thursday;
// the server offers that archive.
class ApplyCheckedArchiveTest : public ::testing::Test {
 protected:
  // Prepares the world as the class comment describes before every test.
  void SetUp() override { w.AsForTheRightButton(); }
  PatchEnd Press() {
    return ApplyCheckedArchive(w.state, w.window, w.server, w.thursday, test::EnglishMonth);
  }

  PatchWorld w;
};

TEST_F(ApplyCheckedArchiveTest, PartySmokeAtItsCeilingIsOfferedTheArchiveAfresh) {
  w.window.answers = {ModalResult::Yes};

  EXPECT_EQ(Press(), PatchEnd::kComplete);

  // Two listing logons, then the download, each its own binary session.
  EXPECT_EQ(w.ftp.CommandsNamed("USER").size(), 3u);
  EXPECT_EQ(w.ftp.CommandsNamed("LIST").size(), 2u);
  for (const auto& list : w.ftp.CommandsNamed("LIST")) {
    // Every listing asks for the chosen archive by name, not for the whole folder.
    EXPECT_NE(list.find(" LIST patch295.zip"), std::string::npos) << list;
  }
  EXPECT_EQ(w.Retrieved(), (std::vector<std::string>{"patch295.zip"}));
  EXPECT_EQ(w.TypeBeforeRetrieving("patch295.zip"), "I");
  EXPECT_EQ(w.PanelSteps(),
            (std::vector<std::string>{"Getting update filename.", "Checking for a patch.",
                                      "Downloading patch.", "The Update is complete"}));
  // In order: the patch question, the warning that all machines must be out, and the completion
  // box.
  EXPECT_EQ(w.Dialogs(), (std::vector<std::string>{kQuestion, kAllOut, kComplete}));
  EXPECT_EQ(w.DriveFiles(), TreeFiles());
  EXPECT_EQ(w.window.hide_to_tray_calls, 1);
  // The window ends fully opaque after being sent to the tray.
  EXPECT_EQ(w.window.opacity_history.back(), 255);

  const UpdateState& u = w.state.update;
  EXPECT_EQ(u.web_version_no, 295);
  EXPECT_EQ(u.local_version_no, 295);
  // Read as they stand, never set: no manifest, no POS table.
  EXPECT_EQ(u.update_archive, "patch295.zip");
  EXPECT_EQ(u.install_archive, "patch295.zip");
  EXPECT_EQ(u.party_stop, 295);
  EXPECT_TRUE(w.window.notes.empty());
}

// A copy already in the update folder is not reused: the archive is retrieved once, and the local
// file then holds the server's archive.
TEST_F(ApplyCheckedArchiveTest, ACopyInTheUpdateFolderIsReplacedByAFreshDownload) {
  fs::create_directories(w.update_folder());
  WriteFile(w.local_archive("patch295.zip"), "an old copy that is not even an archive");
  w.window.answers = {ModalResult::Yes};

  Press();

  EXPECT_EQ(w.Retrieved(), (std::vector<std::string>{"patch295.zip"}));
  EXPECT_EQ(ReadFile(w.local_archive("patch295.zip")),
            ReadFile(test::ZipFixture("tree_pyzip.zip")));
  EXPECT_EQ(w.DriveFiles(), TreeFiles());
}

class ApplyCheckedArchiveNameTest : public ApplyCheckedArchiveTest,
                                 public ::testing::WithParamInterface<const char*> {};

// Runs with a full-version name and an empty name: one logon, nothing retrieved, no dialog, and
// the update folder left empty.
TEST_P(ApplyCheckedArchiveNameTest, NameWithoutVersionCharactersEndsAfterOneListing) {
  // What a check leaves for a liquor store that needs the full update, or
  // nothing at all before any check.
  w.state.shared.sys_type = 1;
  w.InstallPos("vintaro_296.exe");
  w.state.update.update_archive = GetParam();
  w.state.update.install_archive = GetParam();
  w.PublishArchive("version300.zip", "tree_infozip.zip");

  EXPECT_EQ(Press(), PatchEnd::kBadArchiveName);

  EXPECT_EQ(w.ftp.CommandsNamed("USER").size(), 1u);
  EXPECT_TRUE(w.Retrieved().empty());
  EXPECT_EQ(w.PanelSteps(), (std::vector<std::string>{"Getting update filename.",
                                                      "Error Checking Remote version."}));
  EXPECT_TRUE(w.Dialogs().empty());
  EXPECT_TRUE(fs::is_empty(w.update_folder()));
}

// The empty string stands for a store that has never been checked.
INSTANTIATE_TEST_SUITE_P(Names, ApplyCheckedArchiveNameTest,
                         ::testing::Values("version300.zip", ""));

}  // namespace
}  // namespace qx
