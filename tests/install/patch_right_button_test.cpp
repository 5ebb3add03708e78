/*
 * Drives patch_butMouseDown through a PatchWorld holding the store's folders, the server and the
 * window, then checks what was sent, shown and unpacked. The fixture makes a Party/Smoke store at
 * version 295 whose server offers patch295.zip, and each test changes one thing before pressing. A
 * right-button press applies the version rules first, then lists and downloads the archive, asks
 * before applying it and unpacks it onto the drive. Left and middle presses, and a weekend press
 * whose code is not given, stop before any server contact.
 */
#include "install/patch_right_button.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "install/patch_world.h"

namespace qx {
namespace {

namespace fs = std::filesystem;
using test::PatchWorld;
using test::ReadFile;
using test::WriteFile;

// Dialog records are the call's name, a bar, then the text; these three are a full run's dialogs
// in order.
const std::string kQuestion = "MessageDlgPos|Download is complete\rApply the patch now?";
const std::string kAllOut = "ShowMessagePos|Be sure ALL machines are out of Vintaro.";
const std::string kComplete = "ShowMessagePos|The Patch is complete";

// Every file of the fixture tree the archives were made from, relative and '/'-separated: what a
// full unpack must leave on the drive.
std::set<std::string> TreeFiles() {
  std::set<std::string> out;
  const fs::path tree = std::string(QX_FIXTURE_DIR) + "/zip/tree";
  for (const auto& e : fs::recursive_directory_iterator(tree)) {
    if (e.is_regular_file()) out.insert(fs::relative(e.path(), tree).generic_string());
  }
  return out;
}

// A Party/Smoke store whose last check chose "patch295.zip", on a Thursday;
// the server offers that archive.
class PatchRightButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // System type 2 is the Party/Smoke store; party_stop and liquor_req give the ceiling and floor
    // that the stop cases test against 295.
    w.state.shared.sys_type = 2;
    w.InstallPos("vintaro_295.exe");
    UpdateState& u = w.state.update;
    u.party_stop = 295;
    u.liquor_req = 295;
    u.update_archive = "patch295.zip";
    u.install_archive = "patch295.zip";
    w.PublishArchive("patch295.zip", "tree_pyzip.zip");
  }
  // Presses the right button by default, on the Thursday, with test::EnglishMonth.
  void Press(MouseButton button = MouseButton::Right) {
    patch_butMouseDown(w.state, w.window, w.context, button, w.thursday, test::EnglishMonth);
  }

  PatchWorld w;
};

TEST_F(PatchRightButtonTest, PartySmokeAtItsCeilingIsOfferedTheArchiveAfresh) {
  w.window.answers = {ModalResult::Yes};

  Press();

  // Two listing logons, then the download, each its own binary session.
  EXPECT_EQ(w.server.CommandsNamed("USER").size(), 3u);
  EXPECT_EQ(w.server.CommandsNamed("LIST").size(), 2u);
  for (const auto& list : w.server.CommandsNamed("LIST")) {
    EXPECT_NE(list.find(" LIST patch295.zip"), std::string::npos) << list;
  }
  // Exactly one download, of the chosen archive, in binary mode.
  EXPECT_EQ(w.Retrieved(), (std::vector<std::string>{"patch295.zip"}));
  EXPECT_EQ(w.TypeBeforeRetrieving("patch295.zip"), "I");
  EXPECT_EQ(w.PanelSteps(),
            (std::vector<std::string>{"Getting update filename.", "Checking for a patch.",
                                      "Downloading patch.", "The Update is complete"}));
  EXPECT_EQ(w.Dialogs(), (std::vector<std::string>{kQuestion, kAllOut, kComplete}));
  // The drive ends up holding exactly the fixture tree's files.
  EXPECT_EQ(w.DriveFiles(), TreeFiles());
  // The window goes to the tray once, and its opacity is back at full at the end.
  EXPECT_EQ(w.window.hide_to_tray_calls, 1);
  EXPECT_EQ(w.window.opacity_history.back(), 255);

  const UpdateState& u = w.state.update;
  EXPECT_EQ(u.archive_version_no, 295);
  EXPECT_EQ(u.web_version_no, 295);
  EXPECT_EQ(u.local_version_no, 295);
  // Read as they stand, never set: no manifest, no POS table.
  EXPECT_EQ(u.update_archive, "patch295.zip");
  EXPECT_EQ(u.install_archive, "patch295.zip");
  EXPECT_EQ(u.party_stop, 295);
  EXPECT_TRUE(w.window.notes.empty());
}

// A file already standing in the update folder is downloaded again and overwritten, so the unpack
// succeeds even though the old copy is no archive.
TEST_F(PatchRightButtonTest, ACopyInTheUpdateFolderIsReplacedByAFreshDownload) {
  fs::create_directories(w.update_folder());
  WriteFile(w.local_archive("patch295.zip"), "an old copy that is not even an archive");
  w.window.answers = {ModalResult::Yes};

  Press();

  EXPECT_EQ(w.Retrieved(), (std::vector<std::string>{"patch295.zip"}));
  EXPECT_EQ(ReadFile(w.local_archive("patch295.zip")),
            ReadFile(test::ZipFixture("tree_pyzip.zip")));
  EXPECT_EQ(w.DriveFiles(), TreeFiles());
}

struct StopCase {
  const char* what;
  int sys_type;
  const char* pos;
  std::string message;
};
// Gives each parameter its `what` as its name in test output.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.what; }

class PatchRightButtonStopTest : public PatchRightButtonTest,
                                 public ::testing::WithParamInterface<StopCase> {};

// Both rules decide from the installed POS version alone: no command reaches the server, the
// window stays and no update folder is made.
TEST_P(PatchRightButtonStopTest, RulesStopBeforeAnyServerContactAndLeaveTheWindow) {
  w.state.shared.sys_type = GetParam().sys_type;
  w.InstallPos(GetParam().pos);

  Press();

  EXPECT_EQ(w.Dialogs(), (std::vector<std::string>{GetParam().message}));
  EXPECT_TRUE(w.server.Commands().empty());
  EXPECT_EQ(w.window.hide_to_tray_calls, 0);
  EXPECT_FALSE(fs::exists(w.update_folder()));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PatchRightButtonStopTest,
    ::testing::Values(
        StopCase{"Party/Smoke above its ceiling", 2, "vintaro_296.exe",
                 "ShowMessage|Party/Smoke software can only be updated to version 295."},
        StopCase{"liquor store at the floor", 1, "vintaro_295.exe",
                 "ShowMessage|This update can not be applied becoause you must be running  "
                 "version 295, call tech support."}));

class PatchRightButtonNameTest : public PatchRightButtonTest,
                                 public ::testing::WithParamInterface<const char*> {};

TEST_P(PatchRightButtonNameTest, NameWithoutVersionCharactersEndsAfterOneListing) {
  // What a check leaves for a liquor store that needs the full update, or
  // nothing at all before any check.
  w.state.shared.sys_type = 1;
  w.InstallPos("vintaro_296.exe");
  // The right button reads characters 6 to 8, which are "on3" in "version300.zip" and nothing in
  // "", so there is no number and the run stops after the first logon.
  w.state.update.update_archive = GetParam();
  w.state.update.install_archive = GetParam();
  w.PublishArchive("version300.zip", "tree_infozip.zip");

  Press();

  EXPECT_EQ(w.server.CommandsNamed("USER").size(), 1u);
  EXPECT_TRUE(w.Retrieved().empty());
  EXPECT_EQ(w.PanelSteps(), (std::vector<std::string>{"Getting update filename.",
                                                      "Error Checking Remote version."}));
  EXPECT_TRUE(w.Dialogs().empty());
  // The update folder exists afterwards but holds nothing.
  EXPECT_TRUE(fs::is_empty(w.update_folder()));
}

INSTANTIATE_TEST_SUITE_P(Names, PatchRightButtonNameTest,
                         ::testing::Values("version300.zip", ""));

TEST_F(PatchRightButtonTest, PosAboveTheArchiveIsToldThereIsNoPatch) {
  w.state.shared.sys_type = 1;
  w.InstallPos("vintaro_296.exe");

  Press();

  EXPECT_EQ(w.Dialogs(),
            (std::vector<std::string>{"ShowMessagePos|No patch is avaulable at this time."}));
  EXPECT_EQ(w.window.hide_to_tray_calls, 0);
  // The archive is still downloaded before the comparison refuses it, and nothing of it is
  // unpacked: the drive keeps only the installed program.
  EXPECT_EQ(w.Retrieved(), (std::vector<std::string>{"patch295.zip"}));
  EXPECT_EQ(w.DriveFiles(), (std::set<std::string>{"vintaro/vintaro.exe"}));
}

// Left and middle presses leave no trace: no server command, dialog, panel text, version or
// folder.
TEST_F(PatchRightButtonTest, OtherButtonsDoNothing) {
  for (MouseButton b : {MouseButton::Left, MouseButton::Middle}) {
    Press(b);
  }
  EXPECT_TRUE(w.server.Commands().empty());
  EXPECT_TRUE(w.Dialogs().empty());
  EXPECT_TRUE(w.window.message_panel_history.empty());
  EXPECT_EQ(w.state.update.local_version_no, 0);
  EXPECT_FALSE(fs::exists(w.update_folder()));
}

TEST_F(PatchRightButtonTest, WeekendStopLeavesTheWindowUp) {
  // On Friday a code is asked for; an input answered with nothing gives the wrong-code message,
  // and nothing else happens.
  w.window.inputs = {std::nullopt};
  patch_butMouseDown(w.state, w.window, w.context, MouseButton::Right, w.friday,
                     test::EnglishMonth);
  EXPECT_EQ(w.Dialogs().back(), "ShowMessage|Sorry , that is not the right code.");
  EXPECT_EQ(w.window.hide_to_tray_calls, 0);
  EXPECT_TRUE(w.server.Commands().empty());
}

}  // namespace
}  // namespace qx
