#include "commands/apply_patch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "patch_texts.h"
#include "platform/qx_error.h"
#include "support/patch_world.h"

namespace qx {
namespace {

namespace fs = std::filesystem;
using test::PatchWorld;
using test::ReadFile;
using test::ZipFixture;

const std::string& kQuestion = test::kUpdateQuestion;
using test::kAllOut;
using test::kComplete;
using test::TreeFiles;
// Dialogs() records each box as its kind, a bar, then its text, so expected entries are written
// the same way.
const std::string kNoUpdate = "ShowMessagePos|No update is avaulable at this time.";
const std::string kIncompletePanel = "The Update is NOT complete, there were errors.";
const std::string kIncomplete =
    "ShowMessage|The Update is NOT complete, there were errors.\rPlease make sure ALL other "
    "machines are out\ror shut then down.";

// The placed box for one entry that failed to unpack, naming that entry.
std::string ItemFailure(const std::string& item) {
  return "ShowMessagePos|There was an error unpacking " + item +
         "\rPlease make sure ALL machine are out of Vintaro.\rIf they are all out then you will "
         "need to shut all machinedown except this one. Then try again";
}

// The fade: alpha from 250 down to 0 in steps of 5, which is 51 values, then 255 to restore the
// window, for 52 entries in all.
std::vector<int> FadeThenOpaque() {
  std::vector<int> out;
  for (int alpha = 250; alpha >= 0; alpha -= 5) out.push_back(alpha);
  out.push_back(255);
  return out;
}

// A liquor store at 2.9.6, web version 300, on a Thursday.
class ApplyNewestUpdateTest : public ::testing::Test {
 protected:
  // Prepares the world as the class comment describes before every test.
  void SetUp() override { w.AsForTheClick(); }
  PatchEnd Click() {
    return ApplyNewestUpdate(w.state, w.window, w.server, w.thursday, test::EnglishMonth);
  }

  PatchWorld w;
};

TEST_F(ApplyNewestUpdateTest, CompleteUnpackLandsBelowTheDriveRootAndFadesIntoTheTray) {
  w.window.answers = {ModalResult::Yes};
  const std::string pos_exe = ReadFile(w.pos_file("vintaro.exe"));

  EXPECT_EQ(Click(), PatchEnd::kComplete);

  // Manifest and notes in ASCII, then the archive in binary, each in its own session.
  EXPECT_EQ(w.Retrieved(), (std::vector<std::string>{"relnote.txt", "patchnote.txt",
                                                      "version.ini", "version300.zip"}));
  // Two logons: one session for the manifest and notes, another for the archive.
  EXPECT_EQ(w.ftp.CommandsNamed("USER").size(), 2u);
  EXPECT_EQ(w.TypeBeforeRetrieving("version.ini"), "A");
  EXPECT_EQ(w.TypeBeforeRetrieving("version300.zip"), "I");

  // The tree of c:\ is the archive's, the POS executable replaced.
  std::set<std::string> expected = TreeFiles();
  EXPECT_EQ(w.DriveFiles(), expected);
  // Each file under the drive must match the fixture tree byte for byte.
  for (const auto& name : expected) {
    EXPECT_EQ(ReadFile((w.drive_c() / name).string()),
              ReadFile(std::string(QX_FIXTURE_DIR) + "/zip/tree/" + name))
        << name;
  }
  // The POS executable on the drive must differ from the one installed before the click.
  EXPECT_NE(ReadFile(w.pos_file("vintaro.exe")), pos_exe);

  EXPECT_EQ(w.Dialogs(), (std::vector<std::string>{kQuestion, kAllOut, kComplete}));
  // The question is a Custom box with exactly Yes and No.
  EXPECT_EQ(w.window.shown[0].type, MsgType::Custom);
  EXPECT_EQ(w.window.shown[0].buttons, kYes | kNo);
  EXPECT_EQ(w.PanelSteps(), (std::vector<std::string>{"Checking for update.", "Downloading patch.",
                                                      "The Update is complete"}));
  // The panel shows one "Unpacking" line for each entry; this one is checked by name.
  EXPECT_NE(std::find(w.window.message_panel_history.begin(), w.window.message_panel_history.end(),
                      "Unpacking vintaro/reports/daily.rpt"),
            w.window.message_panel_history.end());
  EXPECT_EQ(w.window.opacity_history, FadeThenOpaque());
  EXPECT_EQ(w.window.hide_to_tray_calls, 1);
  // The progress bar is back at 0 when the command ends.
  EXPECT_EQ(w.window.progress_history.back(), 0);

  // Release notes for a store at 296; the archive stays in the update folder.
  EXPECT_TRUE(w.window.notes_visible);
  // With the store at 296 and the web version at 300, the notes shown are the release notes.
  EXPECT_EQ(w.window.notes, (std::vector<std::string>{"Release notes", "full update"}));
  const UpdateState& u = w.state.update;
  EXPECT_EQ(u.update_archive, "version300.zip");
  EXPECT_EQ(u.install_archive, "version300.zip");
  EXPECT_EQ(u.web_version_no, 300);
  EXPECT_EQ(u.local_version_no, 296);
  EXPECT_EQ(u.local_version_text, "2.9.6");
  EXPECT_EQ(u.party_stop, 295);
  EXPECT_EQ(ReadFile(w.local_archive("version300.zip")), ReadFile(ZipFixture("tree_infozip.zip")));
}

// A No answer gives kDeclined and shows only the question. The drive keeps just the old
// executable, the tray is not used, and the downloaded archive stays in the update folder.
TEST_F(ApplyNewestUpdateTest, NoLeavesThePosAloneAndTheNextClickReusesTheArchive) {
  const std::string pos_exe = ReadFile(w.pos_file("vintaro.exe"));
  w.window.answers = {ModalResult::No};
  EXPECT_EQ(Click(), PatchEnd::kDeclined);

  EXPECT_EQ(w.Dialogs(), (std::vector<std::string>{kQuestion}));
  EXPECT_EQ(w.DriveFiles(), (std::set<std::string>{"vintaro/vintaro.exe"}));
  EXPECT_EQ(ReadFile(w.pos_file("vintaro.exe")), pos_exe);
  EXPECT_EQ(w.window.hide_to_tray_calls, 0);
  EXPECT_TRUE(fs::exists(w.local_archive("version300.zip")));

  // The server now offers something else under the same name: the copy
  // already fetched is what the next click unpacks, without a download.
  w.PublishArchive("version300.zip", "backslash_pyzip.zip");
  w.ftp.ClearCommands();
  w.window = test::RecordingWindow();
  w.window.answers = {ModalResult::Yes};
  // The second click retrieves only the three text files with one logon. It skips "Downloading
  // patch." yet installs the full tree, so the kept copy was unpacked, not the republished
  // archive.
  Click();

  EXPECT_EQ(w.Retrieved(), (std::vector<std::string>{"relnote.txt", "patchnote.txt", "version.ini"}));
  EXPECT_EQ(w.ftp.CommandsNamed("USER").size(), 1u);
  EXPECT_EQ(w.PanelSteps(), (std::vector<std::string>{"Checking for update.", "The Update is complete"}));
  EXPECT_EQ(w.DriveFiles(), TreeFiles());
  EXPECT_EQ(w.window.hide_to_tray_calls, 1);
}

// A Party/Smoke store at 290 records patch295.zip as its update archive but still installs
// version300.zip, and is shown the patch notes instead of the release notes.
TEST_F(ApplyNewestUpdateTest, PartySmokeStoreFetchesTheFullArchiveAndShowsPatchNotes) {
  w.state.shared.sys_type = 2;
  w.InstallPos("vintaro_290.exe");
  w.window.answers = {ModalResult::Yes};

  Click();

  const UpdateState& u = w.state.update;
  EXPECT_EQ(u.update_archive, "patch295.zip");
  EXPECT_EQ(u.install_archive, "version300.zip");
  EXPECT_EQ(w.window.notes, (std::vector<std::string>{"Patch notes", "patch 295"}));
  EXPECT_EQ(w.Retrieved().back(), "version300.zip");
  EXPECT_EQ(w.DriveFiles(), TreeFiles());
  EXPECT_EQ(w.Dialogs(), (std::vector<std::string>{kQuestion, kAllOut, kComplete}));
}

// A manifest whose version is 95 names version95.zip, which has fewer than three digits. The
// command stops after the manifest and notes, with an error on the panel and no archive fetched.
TEST_F(ApplyNewestUpdateTest, VersionNameWithFewerThanThreeDigitsEndsTheCommand) {
  w.PublishManifest(95, 295);

  EXPECT_EQ(Click(), PatchEnd::kBadArchiveName);

  EXPECT_EQ(w.window.MessagePanel(), "Error Checking Remote version.");
  EXPECT_TRUE(w.Dialogs().empty());
  EXPECT_EQ(w.state.update.install_archive, "version95.zip");
  EXPECT_EQ(w.Retrieved(), (std::vector<std::string>{"relnote.txt", "patchnote.txt", "version.ini"}));
  EXPECT_FALSE(fs::exists(w.local_archive("version95.zip")));
  EXPECT_EQ(w.window.hide_to_tray_calls, 0);
}

// One corrupt fixture and the entries expected to fail when it is unpacked.
struct CorruptCase {
  const char* fixture;
  std::vector<std::string> bad;
};
// Names each case in test output by its fixture file.
void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.fixture; }

class ApplyNewestUpdateCorruptTest : public ApplyNewestUpdateTest,
                              public ::testing::WithParamInterface<CorruptCase> {};

// After the question and the warning, each bad entry gets its own box, then the outcome box in
// default placement. The window neither fades nor goes to the tray, and every good entry is
// unpacked intact.
TEST_P(ApplyNewestUpdateCorruptTest, BadEntriesAreReportedAndTheRestUnpacked) {
  w.PublishArchive("version300.zip", GetParam().fixture);
  w.window.answers = {ModalResult::Yes};

  EXPECT_EQ(Click(), PatchEnd::kIncomplete);

  std::vector<std::string> dialogs = {kQuestion, kAllOut};
  for (const auto& item : GetParam().bad) dialogs.push_back(ItemFailure(item));
  dialogs.push_back(kIncomplete);
  EXPECT_EQ(w.Dialogs(), dialogs);
  EXPECT_EQ(w.window.MessagePanel(), kIncompletePanel);
  EXPECT_EQ(w.window.hide_to_tray_calls, 0);
  EXPECT_TRUE(w.window.opacity_history.empty());
  EXPECT_EQ(w.window.shown.back().kind, "ShowMessage");  // default placement
  // Every good entry is in place.
  for (const auto& name : TreeFiles()) {
    if (std::find(GetParam().bad.begin(), GetParam().bad.end(), name) != GetParam().bad.end()) {
      continue;
    }
    EXPECT_EQ(ReadFile((w.drive_c() / name).string()),
              ReadFile(std::string(QX_FIXTURE_DIR) + "/zip/tree/" + name))
        << name;
  }
}

// The two fixtures differ in how many entries are bad: one in the first, two in the second.
INSTANTIATE_TEST_SUITE_P(
    Zippers, ApplyNewestUpdateCorruptTest,
    ::testing::Values(CorruptCase{"corrupt_infozip.zip", {"vintaro/reports/daily.rpt"}},
                      CorruptCase{"corrupt_pyzip.zip",
                                  {"vintaro/vintaro.exe", "vintaro/reports/daily.rpt"}}));

// An archive whose entries point outside the drive. Only three files land, and the folder beside
// the drive is unchanged, compared with a snapshot taken before the click.
TEST_F(ApplyNewestUpdateTest, EscapingEntriesWriteNothingOutsideTheDriveRoot) {
  w.PublishArchive("version300.zip", "escape_pyzip.zip");
  w.window.answers = {ModalResult::Yes};
  const std::set<std::string> beside_before = w.BesideDrive();

  EXPECT_EQ(Click(), PatchEnd::kIncomplete);

  EXPECT_EQ(w.DriveFiles(), (std::set<std::string>{"vintaro/vintaro.exe", "vintaro/first.txt",
                                                   "vintaro/last.txt"}));
  // Nothing beside the drive either.
  EXPECT_EQ(w.BesideDrive(), beside_before);
  // Question, warning, three refused items each in a box of its own, the
  // other seven counted in one, outcome.
  const std::vector<std::string> dialogs = w.Dialogs();
  ASSERT_EQ(dialogs.size(), 2u + 3u + 1u + 1u);
  // Index 5 is the summary box that follows the question, the warning and three single boxes; with
  // ten refused entries, it counts the seven not shown one by one.
  EXPECT_EQ(dialogs[5],
            "ShowMessagePos|There were errors unpacking 7 more items.\rPlease make sure ALL machine "
            "are out of Vintaro.\rIf they are all out then you will need to shut all machinedown "
            "except this one. Then try again");
  EXPECT_EQ(dialogs[6], kIncomplete);
}

// A transfer that ends early, with or without the server telling the size:
// a size it does not give, or gives wrongly, cannot show the cut.
struct CutCase {
  // Used as the instance name by the generator below.
  const char* name;
  // All faults in the list are injected together on the archive.
  std::vector<test::FtpFault> faults;
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class ApplyNewestUpdateCutTest : public ApplyNewestUpdateTest,
                                 public ::testing::WithParamInterface<CutCase> {};

TEST_P(ApplyNewestUpdateCutTest, CutDownloadIsNeverUnpackedNorKept) {
  for (const test::FtpFault fault : GetParam().faults) w.ftp.InjectFault("version300.zip", fault);
  w.window.answers = {ModalResult::Yes};

  // The command must throw a QxError that names the archive; returning normally fails the test.
  try {
    Click();
    ADD_FAILURE() << "no error";
  } catch (const QxError& e) {
    EXPECT_NE(std::string(e.what()).find("version300.zip"), std::string::npos) << e.what();
  }

  EXPECT_TRUE(w.Dialogs().empty());
  EXPECT_EQ(w.DriveFiles(), (std::set<std::string>{"vintaro/vintaro.exe"}));
  // Nothing under the archive's name, and no partial file left to find.
  EXPECT_TRUE(fs::is_empty(w.update_folder()));

  // The next click fetches the archive again and installs it.
  w.ftp.ClearFaults();
  w.ftp.ClearCommands();
  Click();
  EXPECT_EQ(w.Retrieved().back(), "version300.zip");
  EXPECT_EQ(w.DriveFiles(), TreeFiles());
}

// The lambda names each instance after its CutCase name, for example
// Faults/ApplyNewestUpdateCutTest.CutDownloadIsNeverUnpackedNorKept/Dropped.
INSTANTIATE_TEST_SUITE_P(
    Faults, ApplyNewestUpdateCutTest,
    ::testing::Values(
        CutCase{"Dropped", {test::FtpFault::kDropMidway}},
        CutCase{"ShortWithSuccess", {test::FtpFault::kShortWithSuccess}},
        CutCase{"ShortWithoutSize", {test::FtpFault::kNoSize, test::FtpFault::kShortWithSuccess}},
        CutCase{"ShortWithNegativeSize",
                {test::FtpFault::kNegativeSize, test::FtpFault::kShortWithSuccess}},
        CutCase{"ShortWithImpossibleSize",
                {test::FtpFault::kImpossibleSize, test::FtpFault::kShortWithSuccess}}),
    [](const auto& row) { return std::string(row.param.name); });

// A copy in the update folder that does not read back whole (a cut
// transfer an older version kept, a copy put there by hand) is fetched
// again instead of being offered for ever.
TEST_F(ApplyNewestUpdateTest, CopyThatIsNotWholeIsFetchedAgain) {
  // One world serves every fixture. Each pass reinstalls the POS, removes the reports folder and
  // resets the window and the server log, so one pass cannot satisfy the next.
  for (const char* fixture : {"truncated.zip", "notzip.zip", "empty.zip", "corrupt_infozip.zip"}) {
    SCOPED_TRACE(fixture);
    w.InstallPos("vintaro_296.exe");
    fs::remove_all(w.drive_c() / "vintaro" / "reports");
    fs::create_directories(w.update_folder());
    fs::copy_file(ZipFixture(fixture), w.local_archive("version300.zip"),
                  fs::copy_options::overwrite_existing);
    w.ftp.ClearCommands();
    w.window = test::RecordingWindow();
    w.window.answers = {ModalResult::Yes};

    EXPECT_EQ(Click(), PatchEnd::kComplete);

    EXPECT_EQ(w.Retrieved().back(), "version300.zip");
    EXPECT_EQ(w.Dialogs(), (std::vector<std::string>{kQuestion, kAllOut, kComplete}));
    EXPECT_EQ(ReadFile(w.local_archive("version300.zip")), ReadFile(ZipFixture("tree_infozip.zip")));
    // daily.rpt exists again only if this pass unpacked the fresh download.
    EXPECT_EQ(ReadFile((w.drive_c() / "vintaro/reports/daily.rpt").string()),
              ReadFile(std::string(QX_FIXTURE_DIR) + "/zip/tree/vintaro/reports/daily.rpt"));
  }
}

// What the server offers is not a readable archive: refused before the
// question, with its name in the error, and not kept.
TEST_F(ApplyNewestUpdateTest, ArchiveThatCannotBeOpenedRaisesAndLeavesTheWindowUp) {
  // The server offers an archive that cannot be opened. It is downloaded, then rejected before the
  // question, removed from the update folder, and the drive and window are left as they were.
  w.PublishArchive("version300.zip", "notzip.zip");
  w.window.answers = {ModalResult::Yes};

  try {
    Click();
    ADD_FAILURE() << "no error";
  } catch (const QxError& e) {
    EXPECT_NE(std::string(e.what()).find("version300.zip"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(w.Dialogs().empty());
  EXPECT_EQ(w.Retrieved().back(), "version300.zip");
  EXPECT_FALSE(fs::exists(w.local_archive("version300.zip")));
  EXPECT_EQ(w.DriveFiles(), (std::set<std::string>{"vintaro/vintaro.exe"}));
  EXPECT_EQ(w.window.hide_to_tray_calls, 0);
}

// An update table with a row ends the click with one placed box, before any FTP command.
// party_stop is still 0 because the thresholds were never read.
TEST_F(ApplyNewestUpdateTest, PendingUpdateStopsBeforeAnyServerContact) {
  fs::copy_file(std::string(QX_FIXTURE_DIR) + "/patch/update_one.dbf", w.pos_file("update.dbf"));

  EXPECT_EQ(Click(), PatchEnd::kPendingUpdate);

  EXPECT_TRUE(w.ftp.Commands().empty());
  ASSERT_EQ(w.window.shown.size(), 1u);
  EXPECT_EQ(w.window.shown[0].kind, "ShowMessagePos");
  EXPECT_EQ(w.window.hide_to_tray_calls, 0);
  EXPECT_EQ(w.state.update.party_stop, 0);  // ended before the thresholds
}

// An update table with no rows does not block: the full question, warning and completion sequence
// follows.
TEST_F(ApplyNewestUpdateTest, EmptyUpdateTableLetsTheCommandGoOn) {
  fs::copy_file(std::string(QX_FIXTURE_DIR) + "/patch/update_none.dbf", w.pos_file("update.dbf"));
  w.window.answers = {ModalResult::Yes};

  Click();

  EXPECT_EQ(w.Dialogs(), (std::vector<std::string>{kQuestion, kAllOut, kComplete}));
}

// A wrong password ends the click with kNotReached and shows nothing. party_stop is already 295,
// so the thresholds are read before the logon.
TEST_F(ApplyNewestUpdateTest, FailedLogonEndsQuietlyOrShowsItsTextInDebugMode) {
  w.server.update_account.password = "not the password";

  EXPECT_EQ(Click(), PatchEnd::kNotReached);
  EXPECT_TRUE(w.Dialogs().empty());
  EXPECT_TRUE(w.window.message_panel_history.empty());
  EXPECT_EQ(w.state.update.party_stop, 295);

  // In debug mode the same failure opens one placed box with the reason, and the panel stays
  // untouched.
  w.state.shared.debug_mode = true;
  Click();
  ASSERT_EQ(w.window.shown.size(), 1u);
  EXPECT_EQ(w.window.shown[0].kind, "ShowMessagePos");
  EXPECT_FALSE(w.window.shown[0].text.empty());
  EXPECT_TRUE(w.window.message_panel_history.empty());
}

// A POS executable with no numeric version throws only after the manifest and notes are fetched,
// and the update folder is never created.
TEST_F(ApplyNewestUpdateTest, PosWithoutANumericVersionRaisesAfterTheManifest) {
  w.InstallPos("vintaro_plain.exe");
  EXPECT_THROW(Click(), QxError);
  EXPECT_EQ(w.Retrieved(), (std::vector<std::string>{"relnote.txt", "patchnote.txt", "version.ini"}));
  EXPECT_FALSE(fs::exists(w.update_folder()));
}

}  // namespace
}  // namespace qx
