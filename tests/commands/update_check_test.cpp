// The update check. What it decides (the archive, the notes, the banner and
// the report) as a table without a server; against a real FTP server, that
// the decision reaches the window, the marker and the transfers, and the
// manifest, local-version, upload, log-on and transfer edge cases.
#include "commands/update_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ini_file.h"
#include "core/version_text.h"
#include "platform/path_text.h"
#include "platform/qx_error.h"
#include "support/recording_progress.h"
#include "support/update_world.h"
#include "update/check_steps.h"
#include "update/notes_file.h"
#include "update/sha256.h"
#include "update/version_banner.h"
#include "update/version_manifest.h"

namespace qx {
namespace {

using test::UpdateWorld;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// One row of the decision table. It holds the inputs that ChooseArchive, MakeVersionBanner and
// DecideCheckOutcome take, and what each of them must give back.
struct DecisionCase {
  const char* name;
  int sys_type;
  bool minimised;
  bool quiet;
  const char* local;  // the POS executable's FileVersion
  // The manifest's current value; the test builds the web archive's name from it, so 300 gives
  // version300.zip.
  int current;        // manifest: web
  // DecideCheckOutcome takes this but ChooseArchive does not. StoreTypeOneIsLiquor sets 200 and
  // still gets version300.zip.
  int party_stop;
  // Expected:
  const char* archive;
  // Follows the archive: kPatch with patch295.zip, kRelease with any versionN.zip.
  const char* notes;
  // The web number is read from the chosen archive, not from current, so PartyAbovePartyStop shows
  // 295 while the server offers 300.
  const char* banner;
  const char* panel;   // window up: the message panel; "" in the tray
  const char* dialog;  // window up: the self-closing box, "" when none
  const char* tray;    // minimised: the balloon, "" when up
  // True only for a window-up row that offers nothing. A minimised row leaves the window where it
  // is, whatever it decides.
  bool hidden;         // HideToTray
  bool offered;        // update_offered
};

const char* const kRelease = "relnote.txt";
const char* const kPatch = "patchnote.txt";
// The no-update box for a window-up check that is not quiet. A quiet check drops this box but
// still shows the offer box.
const char* const kNoUpdateBox = "No update is available for your system at this time.";

// Window rows: web <= local, Party/Smoke above party_stop, otherwise an
// offer. Tray rows: local >= web, Party/Smoke above party_stop, otherwise.
const DecisionCase kDecisions[] = {
    {"LiquorUpToDate", 0, false, false, "3.0.0", 300, 295, "version300.zip", kRelease,
     "Local Liquor Version 300 Web Version 300", "No update available.", kNoUpdateBox, "", true,
     false},
    {"LiquorAhead", 0, false, false, "3.0.0", 290, 295, "version290.zip", kRelease,
     "Local Liquor Version 300 Web Version 290", "No update available.", kNoUpdateBox, "", true,
     false},
    {"LiquorQuietUpToDate", 0, false, true, "3.0.0", 300, 295, "version300.zip", kRelease,
     "Local Liquor Version 300 Web Version 300", "No update available.", "", "", true, false},
    {"LiquorBehind", 0, false, false, "2.9.6", 300, 295, "version300.zip", kRelease,
     "Local Liquor Version 296 Web Version 300", "Patch available Ver #300",
     "Patch is available Version 300", "", false, true},
    {"LiquorQuietBehindStillAsks", 0, false, true, "2.9.6", 300, 295, "version300.zip", kRelease,
     "Local Liquor Version 296 Web Version 300", "Patch available Ver #300",
     "Patch is available Version 300", "", false, true},
    {"LiquorBelowThresholdGetsPatch", 0, false, false, "2.9.4", 300, 295, "patch295.zip", kPatch,
     "Local Liquor Version 294 Web Version 295", "Patch available Ver #300",
     "Patch is available Version 300", "", false, true},
    {"LiquorAtThresholdGetsFull", 0, false, false, "2.9.5", 300, 295, "version300.zip", kRelease,
     "Local Liquor Version 295 Web Version 300", "Patch available Ver #300",
     "Patch is available Version 300", "", false, true},
    {"PartyAbovePartyStop", 2, false, false, "2.9.0", 300, 295, "patch295.zip", kPatch,
     "Local Party/Smoke Version 290 Web Version 295", "No update available.", kNoUpdateBox, "",
     true, false},
    {"PartyAtPartyStop", 2, false, false, "2.9.0", 295, 295, "patch295.zip", kPatch,
     "Local Party/Smoke Version 290 Web Version 295", "Patch available Ver #295",
     "Patch is available Version 295", "", false, true},
    {"PartyUpToDateStillPatchArchive", 2, false, false, "3.0.0", 300, 300, "patch295.zip", kPatch,
     "Local Party/Smoke Version 300 Web Version 295", "No update available.", kNoUpdateBox, "",
     true, false},
    {"MinimisedLiquorBehind", 0, true, false, "2.9.6", 300, 295, "version300.zip", kRelease,
     "Local Liquor Version 296 Web Version 300", "", "", "An patch is available", false, true},
    {"MinimisedLiquorCurrent", 0, true, false, "3.0.0", 300, 295, "version300.zip", kRelease,
     "Local Liquor Version 300 Web Version 300", "", "", "You are running the current version",
     false, false},
    {"MinimisedLiquorAhead", 0, true, false, "3.0.0", 296, 295, "version296.zip", kRelease,
     "Local Liquor Version 300 Web Version 296", "", "", "You are running the current version",
     false, false},
    {"MinimisedPartyAbovePartyStop", 2, true, false, "2.9.0", 300, 295, "patch295.zip", kPatch,
     "Local Party/Smoke Version 290 Web Version 295", "", "", "No Update is available", false,
     false},
    {"MinimisedPartyAtPartyStop", 2, true, false, "2.9.0", 295, 295, "patch295.zip", kPatch,
     "Local Party/Smoke Version 290 Web Version 295", "", "", "An patch is available", false,
     true},
    {"MinimisedPartyStopRaised", 2, true, false, "2.9.6", 300, 300, "patch295.zip", kPatch,
     "Local Party/Smoke Version 296 Web Version 295", "", "", "An patch is available", false,
     true},
    // A store type other than 2 is a liquor store; only 2 is capped.
    {"StoreTypeOneIsLiquor", 1, false, false, "2.9.6", 300, 200, "version300.zip", kRelease,
     "Local Liquor Version 296 Web Version 300", "Patch available Ver #300",
     "Patch is available Version 300", "", false, true},
};

// Lets gtest name a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.name; }

class UpdateCheckDecisionTest : public ::testing::TestWithParam<DecisionCase> {};

// Runs the three pure steps of the check on one row, with no server. Each step is compared field
// by field with the row.
TEST_P(UpdateCheckDecisionTest, FollowsTheOutcomeTable) {
  const DecisionCase& c = GetParam();
  // The FileVersion text loses its dots and is parsed as a decimal, so "2.9.6" becomes 296. Every
  // row's text must parse, because the optional is dereferenced without a check.
  const std::int32_t local = *ParseDecimalInt32(StripDots(c.local));
  const std::string web_archive = "version" + std::to_string(c.current) + ".zip";

  // The web archive is built the same way the check builds it from the manifest, so the archive
  // choice can be tested on its own.
  const ArchiveChoice choice = ChooseArchive(c.sys_type, local, web_archive);
  EXPECT_EQ(choice.update_archive, c.archive);
  EXPECT_STREQ(choice.notes_file, c.notes);
  // MakeVersionBanner gets the dotted text rather than the integer. It also gets the chosen
  // archive, which is where the web number in the caption comes from.
  const VersionBanner banner = MakeVersionBanner(c.sys_type, c.local, choice.update_archive);
  EXPECT_EQ(banner.caption, c.banner);
  // The colour depends on the store type alone: Party/Smoke for 2, liquor for anything else.
  EXPECT_EQ(banner.colour, c.sys_type == 2 ? kPartySmokeColour : kLiquorColour);

  // The outcome compares the local number with current itself, not with the chosen archive's
  // number. That is why PartyUpToDateStillPatchArchive reports no update while its archive is
  // patch295.zip.
  const CheckOutcome o =
      DecideCheckOutcome(local, c.current, c.sys_type, c.party_stop, c.minimised, c.quiet);
  // Minimised rows are reported through the tray balloon, and their panel, dialog and hide fields
  // stay empty.
  EXPECT_EQ(o.in_tray, c.minimised);
  EXPECT_EQ(o.message_panel, c.panel);
  EXPECT_EQ(o.dialog, c.dialog);
  EXPECT_EQ(o.tray_notice, c.tray);
  EXPECT_EQ(o.hide_to_tray, c.hidden);
  EXPECT_EQ(o.offered, c.offered);
}

INSTANTIATE_TEST_SUITE_P(Stores, UpdateCheckDecisionTest, ::testing::ValuesIn(kDecisions),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A few rows of the table through the whole check on a real server: the
// decision reaches the window, the marker and the transfers.
struct WiringCase {
  const char* name;
  int sys_type;
  bool minimised;
  bool quiet;
  const char* pos_exe;
  int current;
  int party_stop;
  const char* notes_first_line;
};

void PrintTo(const WiringCase& c, std::ostream* os) { *os << c.name; }

class UpdateCheckTest : public ::testing::TestWithParam<WiringCase> {};

// Runs the whole check against the FTP server. The expectations come from DecideCheckOutcome, fed
// with the local number the check itself stored, so this tests the wiring and not the table again.
TEST_P(UpdateCheckTest, ShowsWhatItDecided) {
  const WiringCase& c = GetParam();
  UpdateWorld w;
  w.InstallPos(c.pos_exe);
  w.PublishManifest(c.current, c.party_stop);
  w.state.shared.sys_type = c.sys_type;
  w.window.minimised = c.minimised;

  const CheckResult result = CheckForPosUpdate(w.state, w.window, w.server, c.quiet);

  const UpdateState& u = w.state.update;
  // The local number comes from the check's own state, which it parsed from the installed
  // executable's FileVersion.
  const CheckOutcome expected = DecideCheckOutcome(u.local_version_no, c.current, c.sys_type,
                                                   c.party_stop, c.minimised, c.quiet);
  ASSERT_EQ(result.end, CheckEnd::kReported);
  EXPECT_EQ(result.outcome.offered, expected.offered);
  EXPECT_EQ(u.party_stop, c.party_stop);
  EXPECT_EQ(u.web_version, c.current);
  EXPECT_EQ(u.web_version_no, c.current);
  // After a reported check, the archive offered for install is the same one the choice picked.
  EXPECT_EQ(u.install_archive, u.update_archive);
  EXPECT_EQ(u.update_offered, expected.offered);

  // The first line tells which notes file was loaded: "Release notes" for relnote.txt, "Patch
  // notes" for patchnote.txt.
  ASSERT_FALSE(w.window.notes.empty());
  EXPECT_EQ(w.window.notes.front(), c.notes_first_line);
  EXPECT_TRUE(w.window.notes_visible);
  EXPECT_EQ(w.window.banner_caption,
            MakeVersionBanner(c.sys_type, u.local_version_text, u.install_archive).caption);
  // The panel opens with "Checking for update." In the tray the outcome has no panel text, so the
  // panel stays there.
  EXPECT_EQ(w.window.message_panel_history.front(), "Checking for update.");
  EXPECT_EQ(w.window.MessagePanel(), c.minimised ? "Checking for update." : expected.message_panel);

  // Only a window-up row gets a box: the offer box, or the no-update box when the check is not
  // quiet.
  if (!expected.dialog.empty()) {
    ASSERT_EQ(w.window.shown.size(), 1u);
    EXPECT_EQ(w.window.shown[0].kind, "SelfClosing");
    EXPECT_EQ(w.window.shown[0].text, expected.dialog);
    EXPECT_EQ(w.window.shown[0].type, MsgType::Information);
    EXPECT_EQ(w.window.shown[0].buttons, kOk);
    // Thirty seconds, the same timeout the TimedMessageDlg test asks for.
    EXPECT_EQ(w.window.last_self_closing_timeout, std::chrono::milliseconds(30000));
  } else {
    EXPECT_THAT(w.window.shown, IsEmpty());
  }
  if (c.minimised) {
    EXPECT_THAT(w.window.tray_notices, ElementsAre(expected.tray_notice));
  } else {
    EXPECT_THAT(w.window.tray_notices, IsEmpty());
  }
  // Hiding to the tray happens once, and only for a window-up check that found nothing.
  EXPECT_EQ(w.window.hide_to_tray_calls, expected.hide_to_tray ? 1 : 0);

  // The progress bar went back to 0 and the marker holds the web version.
  ASSERT_FALSE(w.window.progress_history.empty());
  EXPECT_EQ(w.window.progress_history.back(), 0);
  // The marker sits in the POS folder. The default of -1 tells a missing key apart from a stored
  // 0.
  EXPECT_EQ(IniFile(w.pos_file("qxversion.ini")).ReadInteger("vintaro", "webver", -1), c.current);

  // One logon on the update account, in ASCII mode, three files.
  EXPECT_EQ(w.ftp.CommandsNamed("USER").size(), 1u);
  // Both notes files are fetched whatever the choice turns out to be, and in this order; the
  // manifest comes last.
  EXPECT_THAT(w.ftp.CommandsNamed("RETR"),
              ElementsAre(HasSubstr("relnote.txt"), HasSubstr("patchnote.txt"),
                          HasSubstr("version.ini")));
  // One QUIT means the check logged off once it had all three files.
  EXPECT_THAT(w.ftp.CommandsNamed("QUIT"), testing::SizeIs(1));
}

// WindowUpPatchArchive has a local version of 294, below 295, so the patch notes are loaded.
// InTheTrayPartySmoke has current equal to party_stop, which DecideCheckOutcome offers, so the
// tray shows the offer.
INSTANTIATE_TEST_SUITE_P(
    Stores, UpdateCheckTest,
    ::testing::Values(
        WiringCase{"WindowUpOffer", 0, false, false, "vintaro_296.exe", 300, 295, "Release notes"},
        WiringCase{"WindowUpQuietNoUpdate", 0, false, true, "vintaro_300.exe", 300, 295,
                   "Release notes"},
        WiringCase{"WindowUpPatchArchive", 0, false, false, "vintaro_294.exe", 300, 295,
                   "Patch notes"},
        WiringCase{"InTheTrayPartySmoke", 2, true, false, "vintaro_290.exe", 295, 295,
                   "Patch notes"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A manifest without current is read as version 0, and the rest of the check goes on with it.
TEST(UpdateCheckManifestTest, WithoutCurrentGivesVersionZero) {
  for (const bool minimised : {false, true}) {
    SCOPED_TRACE(minimised ? "minimised" : "window up");
    UpdateWorld w;
    w.InstallPos("vintaro_300.exe");
    // Only party_stop is given, so that key is shown to be read on its own.
    w.PublishFile("version.ini", "[updates]\nparty_stop=297\n");
    w.window.minimised = minimised;

    CheckForPosUpdate(w.state, w.window, w.server, false);

    EXPECT_EQ(w.state.update.web_version, 0);
    EXPECT_EQ(w.state.update.web_archive, "version0.zip");
    EXPECT_EQ(w.state.update.party_stop, 297);
    // The caption takes three characters after "version" in the archive name, so "version0.zip"
    // shows "0.z".
    EXPECT_EQ(w.window.banner_caption, "Local Liquor Version 300 Web Version 0.z");
    EXPECT_EQ(IniFile(w.pos_file("qxversion.ini")).ReadInteger("vintaro", "webver", -1), 0);
    if (minimised) {
      // Local 300 is not below web 0, so the tray balloon calls the store current.
      EXPECT_THAT(w.window.tray_notices, ElementsAre("You are running the current version"));
    } else {
      EXPECT_EQ(w.window.MessagePanel(), "No update available.");
      EXPECT_EQ(w.window.hide_to_tray_calls, 1);
    }
  }
}

// The largest version a manifest can name goes through the outcome, the
// banner and the marker as it stands.
TEST(UpdateCheckManifestTest, LargestVersionNumber) {
  // The check passes 2147483647, the largest int32, through unchanged, with no overflow on the way
  // to the archive name or the marker.
  UpdateWorld w;
  w.InstallPos("vintaro_300.exe");
  w.PublishManifest(2147483647, 295);
  CheckForPosUpdate(w.state, w.window, w.server, false);
  EXPECT_EQ(w.state.update.web_version_no, 2147483647);
  EXPECT_EQ(w.state.update.install_archive, "version2147483647.zip");
  // The same three-character cut leaves only "214" of the number in the banner.
  EXPECT_EQ(w.window.banner_caption, "Local Liquor Version 300 Web Version 214");
  EXPECT_EQ(w.window.MessagePanel(), "Patch available Ver #2147483647");
  EXPECT_EQ(IniFile(w.pos_file("qxversion.ini")).ReadInteger("vintaro", "webver", -1), 2147483647);
  EXPECT_TRUE(w.state.update.update_offered);
}

// A manifest far beyond what one holds is refused with a word for the
// operator, even when it starts like a good one; the check ends there, and
// nothing of it is offered or written.
TEST(UpdateCheckManifestTest, AnOversizedManifestEndsTheCheckWithAClearError) {
  // The manifest's first lines are valid keys. It is then padded with 81-byte comment lines until
  // it passes kManifestSizeLimit, so the size alone gets it refused.
  UpdateWorld w;
  w.InstallPos("vintaro_296.exe");
  std::string manifest = "[updates]\ncurrent=300\nparty_stop=295\n";
  while (manifest.size() <= kManifestSizeLimit) manifest += "; " + std::string(78, '-') + "\n";
  w.PublishFile("version.ini", manifest);
  // A preset 123 shows that current=300 is never applied once the size is refused.
  w.state.update.web_version = 123;
  try {
    CheckForPosUpdate(w.state, w.window, w.server, false);
    FAIL() << "the oversized manifest was used";
  } catch (const QxError& e) {
    EXPECT_THAT(e.what(), HasSubstr("(version.ini) is 64 KB, far larger than it can be, so it was not used."));
    EXPECT_THAT(e.what(), HasSubstr("call support"));
  }
  EXPECT_EQ(w.state.update.web_version, 123);
  EXPECT_FALSE(w.state.update.update_offered);
  // The check threw before writing the marker, so there is no marker file.
  EXPECT_FALSE(std::filesystem::exists(w.pos_file("qxversion.ini")));
  // The panel never gets past its opening text, because the error ends the check before any
  // report.
  EXPECT_EQ(w.window.MessagePanel(), "Checking for update.");
}

// A local version that does not convert ends the check after the manifest:
// no banner, no marker, and the earlier values stay.
TEST(UpdateCheckLocalVersionTest, UnreadableVersionEndsTheCheck) {
  // Each of these executables carries a FileVersion that does not convert to a number.
  for (const char* exe : {"vintaro_b0_only.exe", "vintaro_plain.exe", "vintaro_letters.exe",
                          "vintaro_huge.exe"}) {
    SCOPED_TRACE(exe);
    UpdateWorld w;
    w.InstallPos(exe);
    w.PublishManifest(300, 295);
    // Earlier values are preset so the test can show that a failed conversion leaves each of them
    // as it was.
    w.state.update.local_version_no = 123;
    w.state.update.update_archive = "earlier.zip";
    w.state.update.install_archive = "earlier.zip";
    w.window.banner_caption = "earlier banner";

    const CheckResult result = CheckForPosUpdate(w.state, w.window, w.server, false);

    EXPECT_EQ(result.end, CheckEnd::kNoLocalVersion);
    EXPECT_EQ(w.window.MessagePanel(), "Error Checking Local version.");
    EXPECT_EQ(w.state.update.local_version_no, 123);
    // The manifest is read before the local version, so its current value is already stored when
    // the conversion fails.
    EXPECT_EQ(w.state.update.web_version, 300);  // the manifest was read
    EXPECT_EQ(w.state.update.update_archive, "earlier.zip");
    EXPECT_EQ(w.state.update.install_archive, "earlier.zip");
    EXPECT_EQ(w.window.banner_caption, "earlier banner");
    // The notes stay hidden, because the check ends before it shows them.
    EXPECT_FALSE(w.window.notes_visible);
    EXPECT_FALSE(std::filesystem::exists(w.pos_file("qxversion.ini")));
    EXPECT_THAT(w.window.shown, IsEmpty());
    EXPECT_THAT(w.window.tray_notices, IsEmpty());
  }
}

// No executable is installed, which ends the check the same way an unreadable version does and
// leaves the local text empty.
TEST(UpdateCheckLocalVersionTest, MissingPosExecutableEndsTheCheck) {
  UpdateWorld w;
  w.PublishManifest(300, 295);
  EXPECT_EQ(CheckForPosUpdate(w.state, w.window, w.server, false).end, CheckEnd::kNoLocalVersion);
  EXPECT_EQ(w.window.MessagePanel(), "Error Checking Local version.");
  EXPECT_EQ(w.state.update.local_version_text, "");
}

// The marker is updated in place. webver 17 becomes 301, while the other section and keys stay.
TEST(UpdateCheckMarkerTest, OtherContentOfTheMarkerStays) {
  UpdateWorld w;
  w.InstallPos("vintaro_300.exe");
  w.PublishManifest(301, 295);
  // The section is written "VINTARO" and read below as "vintaro", so this also shows that the
  // section name is matched regardless of case.
  test::WriteFile(w.pos_file("qxversion.ini"),
                  "[other]\nkey=value\n[VINTARO]\nwebver=17\nlocal=keep\n");

  CheckForPosUpdate(w.state, w.window, w.server, false);

  const IniFile marker(w.pos_file("qxversion.ini"));
  EXPECT_EQ(marker.ReadInteger("vintaro", "webver", -1), 301);
  EXPECT_EQ(marker.ReadString("vintaro", "local", ""), "keep");
  EXPECT_EQ(marker.ReadString("other", "key", ""), "value");
}

// The memo takes the chosen file's lines as they are, also none at all.
TEST(UpdateCheckNotesTest, EmptyNotesFileEmptiesTheMemo) {
  // The first check shows relnote.txt. The second switches to store type 2, which picks
  // patchnote.txt, now published empty.
  UpdateWorld w;
  w.InstallPos("vintaro_300.exe");
  w.PublishManifest(300, 295);
  CheckForPosUpdate(w.state, w.window, w.server, false);
  ASSERT_THAT(w.window.notes, ElementsAre("Release notes", "full update"));

  w.PublishFile("patchnote.txt", "");
  w.state.shared.sys_type = 2;
  CheckForPosUpdate(w.state, w.window, w.server, false);
  EXPECT_THAT(w.window.notes, IsEmpty());
  // The memo holds no lines, yet it is still shown.
  EXPECT_TRUE(w.window.notes_visible);
}

// Notes far beyond what the memo can show: it shows their start and says
// that the rest was left out.
TEST(UpdateCheckNotesTest, LongNotesAreCutAndTheMemoSaysSo) {
  // The notes are built from 102-byte lines until they pass four times kNotesByteLimit.
  UpdateWorld w;
  w.InstallPos("vintaro_300.exe");
  w.PublishManifest(301, 295);
  std::string notes = "Version 3.0.1\r\n";
  while (notes.size() <= 4 * kNotesByteLimit) notes += "- " + std::string(98, 'n') + "\r\n";
  w.PublishFile("relnote.txt", notes);
  CheckForPosUpdate(w.state, w.window, w.server, false);
  // At least the heading, one body line and the cut notice.
  ASSERT_GE(w.window.notes.size(), 3u);
  EXPECT_EQ(w.window.notes.front(), "Version 3.0.1");
  EXPECT_EQ(w.window.notes.back(), kNotesCutNotice);
  std::size_t shown = 0;
  for (const auto& line : w.window.notes) shown += line.size();
  // Only the line texts are counted, without line ends. What is shown stays within kNotesByteLimit
  // plus the notice.
  EXPECT_LE(shown, kNotesByteLimit + kNotesCutNotice.size());
  // Web 301 is above local 300, so the cut notes do not stop the offer.
  EXPECT_EQ(w.window.MessagePanel(), "Patch available Ver #301");
}

// An upload row: the POS folder's files, and the one expected to reach the upload account.
struct UploadCase {
  const char* name;
  bool send_data;
  std::vector<std::string> pos_files;  // created in the POS folder
  const char* expected_upload;         // "" when nothing is sent
};

void PrintTo(const UploadCase& c, std::ostream* os) { *os << c.name; }

class UpdateCheckUploadTest : public ::testing::TestWithParam<UploadCase> {};

// With send_data on, the check sends one store data file from the POS folder. It does this on a
// second log-on, using the upload account.
TEST_P(UpdateCheckUploadTest, SendsTheFirstStoreDataFile) {
  const UploadCase& c = GetParam();
  UpdateWorld w;
  w.InstallPos("vintaro_300.exe");
  w.PublishManifest(300, 295);
  w.state.shared.send_data = c.send_data;
  for (const auto& f : c.pos_files) {
    // A name ending in '/' makes a folder instead of a file.
    if (f.back() == '/') {
      std::filesystem::create_directories(PathFromUtf8(w.pos_file(f)));
    } else {
      // 3000 bytes of 0x01 make the content binary, so any line-end conversion would show up in
      // the comparison below.
      test::WriteFile(w.pos_file(f), "store data of " + f + std::string(3000, '\x01'));
    }
  }

  CheckForPosUpdate(w.state, w.window, w.server, false);

  // The lambda is called at once. It counts only the log-ons that name the upload account's user,
  // because the update account logs on too.
  const auto upload_logons = [&] {
    int n = 0;
    for (const auto& line : w.ftp.CommandsNamed("USER")) {
      if (line.find(UploadAccount().user) != std::string::npos) ++n;
    }
    return n;
  }();
  std::vector<std::string> uploaded;
  for (const auto& e : std::filesystem::directory_iterator(w.ftp.upload_root())) {
    uploaded.push_back(PathToUtf8(e.path().filename()));
  }
  // The expected name is empty when nothing should be sent.
  if (*c.expected_upload != '\0') {
    EXPECT_EQ(upload_logons, 1);
    ASSERT_THAT(uploaded, ElementsAre(c.expected_upload));
    EXPECT_EQ(test::ReadFile(w.ftp.upload_file(c.expected_upload)),
              test::ReadFile(w.pos_file(c.expected_upload)));
    // The upload is sent in image (binary) mode, unlike the notes.
    EXPECT_THAT(w.ftp.CommandsNamed("TYPE"), testing::Contains(HasSubstr("TYPE I")));
  } else {
    EXPECT_EQ(upload_logons, 0);
    EXPECT_THAT(uploaded, IsEmpty());
  }
  // Either way the check went on to its end.
  EXPECT_EQ(w.window.MessagePanel(), "No update available.");
  // Sending or not sending the file does not change the report.
  EXPECT_EQ(w.window.banner_caption, "Local Liquor Version 300 Web Version 300");
}

// The rows show that a name must start with BD in either case (XBD1.DBF is passed over) and that
// only the first match counts. When that match is a folder, nothing is sent.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateCheckUploadTest,
    ::testing::Values(
        UploadCase{"FirstOfSeveral", true, {"bd20240102.dbf", "BD20240101.DBF", "other.dbf"},
                   "BD20240101.DBF"},
        UploadCase{"LowerCaseName", true, {"bdstore.dbf"}, "bdstore.dbf"},
        UploadCase{"SettingOff", false, {"BD1.DBF"}, ""},
        UploadCase{"NothingMatches", true, {"config.dbf", "update.dbf", "XBD1.DBF"}, ""},
        // A folder comes first in the search: nothing is sent.
        UploadCase{"FirstMatchIsAFolder", true, {"BD0.DBF/", "BD1.DBF"}, ""},
        // Names beyond ASCII, beside the store data file and its own.
        UploadCase{"BesideNamesBeyondAscii", true, {"Men\u00fc \u2713.txt", "BD1.DBF"},
                   "BD1.DBF"},
        UploadCase{"NamedBeyondAscii", true, {"BD\u00c9t\u00e9.DBF"}, "BD\u00c9t\u00e9.DBF"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// With a wrong upload password the check throws. The archive has already been chosen and the notes
// shown, but no install archive, banner or marker has been set, so the upload comes between those
// steps.
TEST(UpdateCheckUploadTest, RefusedUploadEndsTheCheckBeforeTheBanner) {
  UpdateWorld w;
  w.InstallPos("vintaro_300.exe");
  w.PublishManifest(300, 295);
  w.state.shared.send_data = true;
  test::WriteFile(w.pos_file("BD1.DBF"), "data");
  w.server.upload_account.password = "wrong";

  EXPECT_THROW(CheckForPosUpdate(w.state, w.window, w.server, false), QxError);
  EXPECT_EQ(w.state.update.update_archive, "version300.zip");
  EXPECT_TRUE(w.window.notes_visible);
  EXPECT_EQ(w.state.update.install_archive, "");
  EXPECT_EQ(w.window.banner_caption, "");
  EXPECT_FALSE(std::filesystem::exists(w.pos_file("qxversion.ini")));
}

// A check that never reached the server must not read as one that found
// nothing: the panel (window up) or the balloon (in the tray) says so. The
// log-on error itself is a box in debug mode only.
TEST(UpdateCheckLogonTest, AFailedLogonSaysTheServerWasNotReachedAndShowsTheErrorInDebugMode) {
  // Each combination of debug mode and minimised, because they decide where the not-reached text
  // and the log-on error appear.
  struct Case {
    const char* name;
    bool debug;
    bool minimised;
  };
  const Case cases[] = {{"window up", false, false},
                        {"window up, debug", true, false},
                        {"in the tray", false, true},
                        {"in the tray, debug", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateWorld w;
    w.InstallPos("vintaro_296.exe");
    w.PublishManifest(300, 295);
    w.state.shared.debug_mode = c.debug;
    w.server.update_account.password = "not the password";
    // After the failed log-on, party_stop is expected to be 295 although nothing was downloaded,
    // while web_version keeps its preset 250.
    w.state.update.party_stop = 17;
    w.state.update.web_version = 250;
    w.window.minimised = c.minimised;
    // A preset panel text shows that a minimised check leaves the panel alone and speaks through
    // the balloon.
    w.window.SetMessagePanel("You are running the current version");

    CheckResult result;
    // A failed log-on is returned as kNotReached, not thrown.
    EXPECT_NO_THROW(result = CheckForPosUpdate(w.state, w.window, w.server, false));

    EXPECT_EQ(result.end, CheckEnd::kNotReached);
    EXPECT_EQ(w.state.update.party_stop, 295);
    EXPECT_EQ(w.state.update.web_version, 250);
    EXPECT_FALSE(w.state.update.update_offered);
    // No notes file was written to the app folder, so no download took place.
    EXPECT_FALSE(std::filesystem::exists(w.app.file("relnote.txt")));
    if (c.minimised) {
      EXPECT_EQ(w.window.MessagePanel(), "You are running the current version");
      EXPECT_THAT(w.window.tray_notices,
                  ElementsAre(HasSubstr("The update server could not be reached.")));
    } else {
      EXPECT_EQ(w.window.MessagePanel(), "The update server could not be reached.");
      EXPECT_THAT(w.window.tray_notices, IsEmpty());
    }
    // A check that never reached the server does not hide the window.
    EXPECT_EQ(w.window.hide_to_tray_calls, 0);
    if (c.debug) {
      ASSERT_EQ(w.window.shown.size(), 1u);
      EXPECT_EQ(w.window.shown[0].kind, "ShowMessagePos");
      EXPECT_THAT(w.window.shown[0].text, HasSubstr("refused the user name or password"));
    } else {
      EXPECT_THAT(w.window.shown, IsEmpty());
    }
  }
}

// Port 1 refuses the connection. Debug mode is on, so the connection error must appear as a box.
TEST(UpdateCheckLogonTest, AnUnreachableServerIsNamedInThePanel) {
  UpdateWorld w;
  w.server.endpoint.port = 1;  // nothing listens there
  w.state.shared.debug_mode = true;
  EXPECT_EQ(CheckForPosUpdate(w.state, w.window, w.server, false).end, CheckEnd::kNotReached);
  ASSERT_EQ(w.window.shown.size(), 1u);
  EXPECT_THAT(w.window.shown[0].text, HasSubstr("cannot be reached"));
  // The history holds only this line, so the panel is not set to "Checking for update." before the
  // connection is made.
  EXPECT_THAT(w.window.message_panel_history,
              ElementsAre("The update server could not be reached."));
}

// In debug mode a positioned box announces the download before the transfers. The offer box
// follows, so there are at least two boxes.
TEST(UpdateCheckDebugTest, DebugModeAnnouncesTheDownload) {
  UpdateWorld w;
  w.InstallPos("vintaro_296.exe");
  w.PublishManifest(300, 295);
  w.state.shared.debug_mode = true;
  CheckForPosUpdate(w.state, w.window, w.server, false);
  ASSERT_GE(w.window.shown.size(), 2u);
  EXPECT_EQ(w.window.shown[0].kind, "ShowMessagePos");
  EXPECT_EQ(w.window.shown[0].text, "download relnot.txt");
}

// With no manifest on the server, the check throws a QxError that names the file.
TEST(UpdateCheckDownloadTest, MissingManifestEndsTheCheckWithTheError) {
  UpdateWorld w;
  w.InstallPos("vintaro_296.exe");
  // No version.ini on the server.
  try {
    CheckForPosUpdate(w.state, w.window, w.server, false);
    FAIL() << "the failed download was not raised";
  } catch (const QxError& e) {
    EXPECT_THAT(e.what(), HasSubstr("version.ini"));
    EXPECT_THAT(e.what(), HasSubstr("not on the server"));
  }
  EXPECT_EQ(w.window.MessagePanel(), "Checking for update.");
  // The notes files were fetched before the manifest and stay on disk after the error.
  EXPECT_TRUE(std::filesystem::exists(w.app.file("relnote.txt")));
  EXPECT_TRUE(std::filesystem::exists(w.app.file("patchnote.txt")));
  EXPECT_FALSE(std::filesystem::exists(w.app.file("version.ini")));
  // The error skips the log-off, so the panel still shows Connected and no QUIT was sent.
  EXPECT_EQ(w.window.connection_panel, "Connected");  // no log-off
  EXPECT_THAT(w.ftp.CommandsNamed("QUIT"), IsEmpty());
}

// The utility's folder and the POS's may be named in the store's language:
// the check downloads into one and reads the other through paths beyond
// ASCII.
TEST(UpdateCheckDownloadTest, WorksInFoldersNamedBeyondAscii) {
  namespace fs = std::filesystem;
  UpdateWorld w;
  // The app folder's name has a u-umlaut and a check mark. Appending "" gives app_dir a trailing
  // separator.
  const fs::path app = w.app.path() / PathFromUtf8("QX B\u00fcro \u2713");
  fs::create_directories(app);
  w.state.shared.app_dir = PathToUtf8(app / "");
  const fs::path pos = w.drive.root() / PathFromUtf8("Vintaro Caf\u00e9");
  fs::create_directories(pos);
  fs::copy_file(test::PosExeFixture("vintaro_296.exe"), pos / "vintaro.exe");
  // The POS paths are given in the drive's backslash form and mapped onto the test drive root.
  w.state.shared.pos_exe_path = PosPath(w.drive.Path("Vintaro Caf\u00e9\\vintaro.exe"));
  w.state.shared.pos_dir = PosPath(w.drive.Path("Vintaro Caf\u00e9\\"));
  w.PublishManifest(300, 295);

  CheckForPosUpdate(w.state, w.window, w.server, false);

  EXPECT_EQ(w.window.banner_caption, "Local Liquor Version 296 Web Version 300");
  EXPECT_TRUE(w.state.update.update_offered);
  // relnote.txt was downloaded into the non-ASCII app folder with this system's line ends.
  EXPECT_EQ(test::ReadFile(app / "relnote.txt"),
            test::WithLocalLineEnds("Release notes\nfull update\n"));
  EXPECT_THAT(w.window.notes, ElementsAre("Release notes", "full update"));
}

// Sent in ASCII mode: CRLF on the wire, this system's line ends here,
// whatever the server kept;
// also from a server that puts its own CR before every LF (CR CR LF for a
// CRLF file), whose notes must not show every line twice.
TEST(UpdateCheckDownloadTest, NotesArriveWithThisSystemsLineEnds) {
  // Two server behaviours: one converts LF to CR LF, the other adds a CR before every LF.
  for (const bool own_cr : {false, true}) {
    SCOPED_TRACE(own_cr ? "server adds its own CR" : "server converts");
    UpdateWorld w;
    w.InstallPos("vintaro_300.exe");
    w.PublishManifest(300, 295);
    if (own_cr) {
      for (const char* name : {"relnote.txt", "patchnote.txt", "version.ini"}) {
        // The fault is set on all three files, so the manifest is also read through the doubled
        // CRs.
        w.ftp.InjectFault(name, test::FtpFault::kCrBeforeEveryLf);
      }
    }
    CheckForPosUpdate(w.state, w.window, w.server, false);
    EXPECT_EQ(test::ReadFile(w.app.file("relnote.txt")),
              test::WithLocalLineEnds("Release notes\nfull update\n"));
    EXPECT_EQ(test::ReadFile(w.app.file("patchnote.txt")),
              test::WithLocalLineEnds("Patch notes\npatch 295\n"));
    // The memo still has two lines, not four, so the extra CRs do not become blank lines.
    EXPECT_THAT(w.window.notes, ElementsAre("Release notes", "full update"));
    // One TYPE A serves the three files on the one connection.
    EXPECT_THAT(w.ftp.CommandsNamed("TYPE"), ElementsAre(HasSubstr("TYPE A")));
  }
}

// The connection panel and the progress bar follow the transfers. The last transfer decides the
// hint text.
TEST(UpdateCheckEventsTest, ConnectionPanelAndProgressFollowTheTransfers) {
  UpdateWorld w;
  w.InstallPos("vintaro_300.exe");
  w.PublishManifest(300, 295);
  CheckForPosUpdate(w.state, w.window, w.server, false);
  EXPECT_EQ(w.window.connection_panel, "Disconnected");
  // The last transfer was version.ini: the bytes that crossed the wire,
  // each line end as CR LF, are in the hint.
  const std::string manifest = test::ReadFile(w.ftp.update_file("version.ini"));
  // ASCII mode sends each LF as CR LF, so the wire size is the stored size plus one byte per LF.
  // For example, "a\nb\n" is 4 bytes stored and 6 on the wire.
  const auto wire_size = manifest.size() + std::count(manifest.begin(), manifest.end(), '\n');
  EXPECT_EQ(w.window.progress_hint, std::to_string(wire_size) + " Bytes transfered");
  // Some transfer reached 100 before the bar went back to 0.
  EXPECT_THAT(w.window.progress_history, testing::Contains(100));
}

// The self-update asks the same server for a control file naming a newer
// utility; while it names one, its wizard runs instead of the check.
TEST(UpdateCheckSelfUpdateTest, ANewerUtilityTakesPrecedence) {
  // CheckForUpdate runs the self-update before the POS check.
  UpdateWorld w;
  w.InstallPos("vintaro_296.exe");
  w.PublishManifest(300, 295);
  test::WriteFile(w.app.file("qx_update"), "the running utility");
  const std::string fresh = test::ReadFile(test::SelfUpdateProbe("new"));  // version 1.0.1
  w.PublishFile("qx_update_101", fresh);
  w.PublishFile("qx_update.INF", "[WebUpdate]\nversion=1.0.1\nfile=qx_update_101\nsize=" +
                                     std::to_string(fresh.size()) + "\nsha256=" + Sha256Hex(fresh) +
                                     "\n");
  test::RecordingProgress webwiz;
  // The running utility is set to 1.0.0, so the control file's 1.0.1 counts as newer.
  SelfUpdater self_update(w.SelfUpdateSettingsFor("1.0.0"), webwiz);
  // A party_stop of 7 shows whether the POS check ran, because the check would replace it with the
  // manifest's 295.
  w.state.update.party_stop = 7;

  // The wizard runs, the utility file is replaced, and the call ends as kSelfUpdate with one
  // restart.
  EXPECT_EQ(CheckForUpdate(w.state, w.window, w.server, self_update, false).end,
            CheckEnd::kSelfUpdate);

  EXPECT_EQ(w.restarts, 1);
  EXPECT_EQ(test::ReadFile(w.app.file("qx_update")), fresh);
  EXPECT_EQ(w.state.update.party_stop, 7);  // the check did not start
  // No notes were fetched, so the check never began.
  EXPECT_THAT(w.ftp.CommandsNamed("RETR"), testing::Not(testing::Contains(HasSubstr("relnote"))));

  // The running utility is the newest: the check runs.
  SelfUpdater current(w.SelfUpdateSettingsFor("1.0.1"), webwiz);
  // A SelfUpdater that says it runs 1.0.1 finds nothing newer, so the check runs to its report.
  // Web 300 is above the POS's 296, so an update is offered.
  EXPECT_EQ(CheckForUpdate(w.state, w.window, w.server, current, false).end, CheckEnd::kReported);
  // The count stays at 1, so this call made no second restart.
  EXPECT_EQ(w.restarts, 1);
  EXPECT_EQ(w.state.update.party_stop, 295);
  EXPECT_TRUE(w.state.update.update_offered);
}

}  // namespace
}  // namespace qx
