// The update check against a real FTP server: the outcome for liquor and
// Party/Smoke stores with the window up or minimised, the manifest and
// local-version edge cases, the data upload, the guarded logon and an
// unguarded transfer failure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ini_file.h"
#include "core/qx_error.h"
#include "update/notes_file.h"
#include "update/update_check.h"
#include "update/version_banner.h"
#include "update/version_manifest.h"
#include "update_world.h"

namespace qx {
namespace {

using test::UpdateWorld;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// One row of the outcome table: the fields before the expected block build the world (the fixture
// gives the local version, current and party_stop go into the published manifest), and the rest
// are compared after one check.
struct OutcomeCase {
  const char* name;
  // Rows with 2 expect "Party/Smoke" in the banner and kPartySmokeColour; rows with 0 expect
  // "Liquor" and kLiquorColour.
  int sys_type;
  bool minimised;
  // In these rows quiet drops only the self-closing box when nothing is offered; a quiet check
  // that finds an update still shows it.
  bool quiet;
  const char* pos_exe;  // fixture, its FileVersion gives local
  int current;          // manifest: web
  int party_stop;
  // Expected:
  const char* archive;
  // kRelease or kPatch, which tells whether relnote.txt or patchnote.txt went into the memo.
  const char* notes_first_line;
  const char* banner;
  const char* final_panel;  // message panel after the check
  const char* dialog;       // self-closing box, "" when none
  const char* tray;         // balloon, "" when none
  // In window-up rows this is true exactly when nothing is offered; minimised rows never hide to
  // the tray.
  bool hidden;              // HideToTray called
  bool offered;             // update_offered
};

// These are the first lines of the two notes files as UpdateWorld publishes them.
const char* const kRelease = "Release notes";
const char* const kPatch = "Patch notes";

// Window rows: web <= local, Party/Smoke above party_stop, otherwise an
// offer. Tray rows: local >= web, Party/Smoke above party_stop, otherwise.
const OutcomeCase kOutcomes[] = {
    {"LiquorUpToDate", 0, false, false, "vintaro_300.exe", 300, 295, "version300.zip", kRelease,
     "Local Liquor Version 300 Web Version 300", "No update available.",
     "No update is available for your system at this time.", "", true, false},
    {"LiquorAhead", 0, false, false, "vintaro_300.exe", 290, 295, "version290.zip", kRelease,
     "Local Liquor Version 300 Web Version 290", "No update available.",
     "No update is available for your system at this time.", "", true, false},
    {"LiquorQuietUpToDate", 0, false, true, "vintaro_300.exe", 300, 295, "version300.zip",
     kRelease, "Local Liquor Version 300 Web Version 300", "No update available.", "", "", true,
     false},
    {"LiquorBehind", 0, false, false, "vintaro_296.exe", 300, 295, "version300.zip", kRelease,
     "Local Liquor Version 296 Web Version 300", "Patch available Ver #300",
     "Patch is available Version 300", "", false, true},
    {"LiquorQuietBehindStillAsks", 0, false, true, "vintaro_296.exe", 300, 295, "version300.zip",
     kRelease, "Local Liquor Version 296 Web Version 300", "Patch available Ver #300",
     "Patch is available Version 300", "", false, true},
    {"LiquorBelowThresholdGetsPatch", 0, false, false, "vintaro_294.exe", 300, 295,
     "patch295.zip", kPatch, "Local Liquor Version 294 Web Version 295",
     "Patch available Ver #300", "Patch is available Version 300", "", false, true},
    {"LiquorAtThresholdGetsFull", 0, false, false, "vintaro_295.exe", 300, 295, "version300.zip",
     kRelease, "Local Liquor Version 295 Web Version 300", "Patch available Ver #300",
     "Patch is available Version 300", "", false, true},
    {"PartyAbovePartyStop", 2, false, false, "vintaro_290.exe", 300, 295, "patch295.zip", kPatch,
     "Local Party/Smoke Version 290 Web Version 295", "No update available.",
     "No update is available for your system at this time.", "", true, false},
    {"PartyAtPartyStop", 2, false, false, "vintaro_290.exe", 295, 295, "patch295.zip", kPatch,
     "Local Party/Smoke Version 290 Web Version 295", "Patch available Ver #295",
     "Patch is available Version 295", "", false, true},
    {"PartyUpToDateStillPatchArchive", 2, false, false, "vintaro_300.exe", 300, 300,
     "patch295.zip", kPatch, "Local Party/Smoke Version 300 Web Version 295",
     "No update available.", "No update is available for your system at this time.", "", true,
     false},
    {"MinimisedLiquorBehind", 0, true, false, "vintaro_296.exe", 300, 295, "version300.zip",
     kRelease, "Local Liquor Version 296 Web Version 300", "Checking for update.", "",
     "An patch is available", false, true},
    {"MinimisedLiquorCurrent", 0, true, false, "vintaro_300.exe", 300, 295, "version300.zip",
     kRelease, "Local Liquor Version 300 Web Version 300", "Checking for update.", "",
     "You are running the current version", false, false},
    {"MinimisedLiquorAhead", 0, true, false, "vintaro_300.exe", 296, 295, "version296.zip",
     kRelease, "Local Liquor Version 300 Web Version 296", "Checking for update.", "",
     "You are running the current version", false, false},
    {"MinimisedPartyAbovePartyStop", 2, true, false, "vintaro_290.exe", 300, 295, "patch295.zip",
     kPatch, "Local Party/Smoke Version 290 Web Version 295", "Checking for update.", "",
     "No Update is available", false, false},
    {"MinimisedPartyAtPartyStop", 2, true, false, "vintaro_290.exe", 295, 295, "patch295.zip",
     kPatch, "Local Party/Smoke Version 290 Web Version 295", "Checking for update.", "",
     "An patch is available", false, true},
    {"MinimisedPartyStopRaised", 2, true, false, "vintaro_296.exe", 300, 300, "patch295.zip",
     kPatch, "Local Party/Smoke Version 296 Web Version 295", "Checking for update.", "",
     "An patch is available", false, true},
};

// gtest prints a parameter through PrintTo in failure messages; printing only the name keeps those
// short.
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class CheckOutcome : public ::testing::TestWithParam<OutcomeCase> {};

// The world is set up fully before the one call, because check_butClick reads the installed
// executable, the manifest and the flags as it runs.
TEST_P(CheckOutcome, FollowsTheOutcomeTable) {
  const OutcomeCase& c = GetParam();
  UpdateWorld w;
  w.InstallPos(c.pos_exe);
  w.PublishManifest(c.current, c.party_stop);
  w.state.shared.sys_type = c.sys_type;
  w.state.update.quiet_check = c.quiet;
  w.window.minimised = c.minimised;

  check_butClick(w.state, w.window, w.context);

  const UpdateState& u = w.state.update;
  // The value is 295 in every row, even where the manifest's party_stop is 300, so it does not
  // come from the manifest.
  EXPECT_EQ(u.liquor_req, 295);
  EXPECT_EQ(u.party_stop, c.party_stop);
  EXPECT_EQ(u.web_version, c.current);
  // web_version and web_version_no both hold the manifest's current, including values below local.
  EXPECT_EQ(u.web_version_no, c.current);
  EXPECT_EQ(u.update_archive, c.archive);
  EXPECT_EQ(u.install_archive, c.archive);
  EXPECT_EQ(u.update_offered, c.offered);

  // ASSERT rather than EXPECT, so front() below is never called on an empty memo.
  ASSERT_FALSE(w.window.notes.empty());
  EXPECT_EQ(w.window.notes.front(), c.notes_first_line);
  EXPECT_TRUE(w.window.notes_visible);

  EXPECT_EQ(w.window.banner_caption, c.banner);
  EXPECT_EQ(w.window.banner_colour, c.sys_type == 2 ? kPartySmokeColour : kLiquorColour);
  EXPECT_EQ(w.window.MessagePanel(), c.final_panel);
  // "Checking for update." is always the first panel text, whatever the panel ends on.
  EXPECT_EQ(w.window.message_panel_history.front(), "Checking for update.");

  // An empty string marks "no dialog"; testing the first character is enough to tell.
  if (*c.dialog != '\0') {
    ASSERT_EQ(w.window.shown.size(), 1u);
    EXPECT_EQ(w.window.shown[0].kind, "SelfClosing");
    EXPECT_EQ(w.window.shown[0].text, c.dialog);
    EXPECT_EQ(w.window.shown[0].type, MsgType::Information);
    EXPECT_EQ(w.window.shown[0].buttons, kOk);
    // The outcome box closes by itself after 30,000 ms.
    EXPECT_EQ(w.window.last_self_closing_timeout, std::chrono::milliseconds(30000));
  } else {
    EXPECT_THAT(w.window.shown, IsEmpty());
  }
  if (*c.tray != '\0') {
    EXPECT_THAT(w.window.tray_notices, ElementsAre(c.tray));
  } else {
    EXPECT_THAT(w.window.tray_notices, IsEmpty());
  }
  EXPECT_EQ(w.window.hide_to_tray_calls, c.hidden ? 1 : 0);

  // The progress bar went back to 0 and the marker holds the web version.
  ASSERT_FALSE(w.window.progress_history.empty());
  EXPECT_EQ(w.window.progress_history.back(), 0);
  // The marker in the POS folder records the manifest's current, even when that is below the local
  // version.
  EXPECT_EQ(IniFile(w.pos_file("qxversion.ini")).ReadInteger("vintaro", "webver", -1), c.current);

  // One logon on the update account, in ASCII mode, three files.
  EXPECT_EQ(w.server.CommandsNamed("USER").size(), 1u);
  // The order matters: the manifest comes last, after both notes files.
  EXPECT_THAT(w.server.CommandsNamed("RETR"),
              ElementsAre(HasSubstr("relnote.txt"), HasSubstr("patchnote.txt"),
                          HasSubstr("version.ini")));
  EXPECT_THAT(w.server.CommandsNamed("QUIT"), testing::SizeIs(1));
}

// Row names become test names, so each must be unique and contain only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Stores, CheckOutcome, ::testing::ValuesIn(kOutcomes),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A manifest with only party_stop is still used: web version 0 and archive "version0.zip", while
// party_stop 297 is read as usual.
TEST(CheckManifest, WithoutCurrentGivesVersionZero) {
  for (const bool minimised : {false, true}) {
    SCOPED_TRACE(minimised ? "minimised" : "window up");
    UpdateWorld w;
    w.InstallPos("vintaro_300.exe");
    w.PublishFile("version.ini", "[updates]\nparty_stop=297\n");
    w.window.minimised = minimised;

    check_butClick(w.state, w.window, w.context);

    EXPECT_EQ(w.state.update.web_version, 0);
    EXPECT_EQ(w.state.update.web_archive, "version0.zip");
    EXPECT_EQ(w.state.update.party_stop, 297);
    // The banner's web part is three characters here, "0.z", as for 2147483647 below, where it
    // reads "214".
    EXPECT_EQ(w.window.banner_caption, "Local Liquor Version 300 Web Version 0.z");
    EXPECT_EQ(IniFile(w.pos_file("qxversion.ini")).ReadInteger("vintaro", "webver", -1), 0);
    if (minimised) {
      EXPECT_THAT(w.window.tray_notices, ElementsAre("You are running the current version"));
    } else {
      EXPECT_EQ(w.window.MessagePanel(), "No update available.");
      // With the window up, "no update" hides to the tray once; minimised, the tray notice alone
      // tells the outcome.
      EXPECT_EQ(w.window.hide_to_tray_calls, 1);
    }
  }
}

// The largest version a manifest can name goes through the outcome, the
// banner and the marker as it stands.
TEST(CheckManifest, LargestVersionNumber) {
  // 2147483647 is the largest 32-bit int; it must arrive unchanged in the archive name, the panel
  // and the marker.
  UpdateWorld w;
  w.InstallPos("vintaro_300.exe");
  w.PublishManifest(2147483647, 295);
  check_butClick(w.state, w.window, w.context);
  EXPECT_EQ(w.state.update.web_version_no, 2147483647);
  EXPECT_EQ(w.state.update.install_archive, "version2147483647.zip");
  EXPECT_EQ(w.window.banner_caption, "Local Liquor Version 300 Web Version 214");
  EXPECT_EQ(w.window.MessagePanel(), "Patch available Ver #2147483647");
  EXPECT_EQ(IniFile(w.pos_file("qxversion.ini")).ReadInteger("vintaro", "webver", -1), 2147483647);
  EXPECT_TRUE(w.state.update.update_offered);
}

// A manifest far beyond what one holds is refused with a word for the
// operator, even when it starts like a good one; the check ends there, and
// nothing of it is offered or written.
TEST(CheckManifest, AnOversizedManifestEndsTheCheckWithAClearError) {
  UpdateWorld w;
  w.InstallPos("vintaro_296.exe");
  std::string manifest = "[updates]\ncurrent=300\nparty_stop=295\n";
  while (manifest.size() <= kManifestSizeLimit) manifest += "; " + std::string(78, '-') + "\n";
  w.PublishFile("version.ini", manifest);
  // web_version is preset so that the check below shows nothing of the manifest was taken.
  w.state.update.web_version = 123;
  try {
    check_butClick(w.state, w.window, w.context);
    // This is reached only if the check returns instead of throwing.
    FAIL() << "the oversized manifest was used";
  } catch (const QxError& e) {
    EXPECT_THAT(e.what(), HasSubstr("(version.ini) is 64 KB, far larger than it can be, so it was not used."));
    EXPECT_THAT(e.what(), HasSubstr("call support"));
  }
  EXPECT_EQ(w.state.update.web_version, 123);
  EXPECT_FALSE(w.state.update.update_offered);
  EXPECT_FALSE(std::filesystem::exists(w.pos_file("qxversion.ini")));
  // The panel never leaves its first text, because the check stops before any outcome.
  EXPECT_EQ(w.window.MessagePanel(), "Checking for update.");
}

// A local version that does not convert ends the check after the manifest:
// no banner, no marker, and the earlier values stay.
TEST(CheckLocalVersion, UnreadableVersionEndsTheCheck) {
  // Each fixture's version info fails to convert, per the comment above; the same expectations
  // hold for all four.
  for (const char* exe : {"vintaro_b0_only.exe", "vintaro_plain.exe", "vintaro_letters.exe",
                          "vintaro_huge.exe"}) {
    SCOPED_TRACE(exe);
    UpdateWorld w;
    w.InstallPos(exe);
    w.PublishManifest(300, 295);
    // Earlier values are preset so the checks below can show that a failed conversion leaves them
    // untouched.
    w.state.update.local_version_no = 123;
    w.state.update.update_archive = "earlier.zip";
    w.state.update.install_archive = "earlier.zip";
    w.window.banner_caption = "earlier banner";

    check_butClick(w.state, w.window, w.context);

    EXPECT_EQ(w.window.MessagePanel(), "Error Checking Local version.");
    EXPECT_EQ(w.state.update.local_version_no, 123);
    // The manifest is read before the local version, so web_version is already 300 when the check
    // stops.
    EXPECT_EQ(w.state.update.web_version, 300);  // the manifest was read
    EXPECT_EQ(w.state.update.update_archive, "earlier.zip");
    EXPECT_EQ(w.state.update.install_archive, "earlier.zip");
    EXPECT_EQ(w.window.banner_caption, "earlier banner");
    EXPECT_FALSE(w.window.notes_visible);
    EXPECT_FALSE(std::filesystem::exists(w.pos_file("qxversion.ini")));
    EXPECT_THAT(w.window.shown, IsEmpty());
    EXPECT_THAT(w.window.tray_notices, IsEmpty());
  }
}

// No InstallPos, so the POS folder has no executable and local_version_text stays empty.
TEST(CheckLocalVersion, MissingPosExecutableEndsTheCheck) {
  UpdateWorld w;
  w.PublishManifest(300, 295);
  check_butClick(w.state, w.window, w.context);
  EXPECT_EQ(w.window.MessagePanel(), "Error Checking Local version.");
  EXPECT_EQ(w.state.update.local_version_text, "");
}

// The marker is updated in place: webver 17 becomes 301, the other section and key survive, and
// "VINTARO" in the file is found by reading "vintaro".
TEST(CheckMarker, OtherContentOfTheMarkerStays) {
  UpdateWorld w;
  w.InstallPos("vintaro_300.exe");
  w.PublishManifest(301, 295);
  test::WriteFile(w.pos_file("qxversion.ini"),
                  "[other]\nkey=value\n[VINTARO]\nwebver=17\nlocal=keep\n");

  check_butClick(w.state, w.window, w.context);

  const IniFile marker(w.pos_file("qxversion.ini"));
  EXPECT_EQ(marker.ReadInteger("vintaro", "webver", -1), 301);
  EXPECT_EQ(marker.ReadString("vintaro", "local", ""), "keep");
  EXPECT_EQ(marker.ReadString("other", "key", ""), "value");
}

// The memo takes the chosen file's lines as they are, also none at all.
TEST(CheckNotes, EmptyNotesFileEmptiesTheMemo) {
  // One world serves two checks: the first fills the memo from relnote.txt, then patchnote.txt is
  // emptied and sys_type 2 switches to the patch notes.
  UpdateWorld w;
  w.InstallPos("vintaro_300.exe");
  w.PublishManifest(300, 295);
  check_butClick(w.state, w.window, w.context);
  ASSERT_THAT(w.window.notes, ElementsAre("Release notes", "full update"));

  w.PublishFile("patchnote.txt", "");
  w.state.shared.sys_type = 2;
  check_butClick(w.state, w.window, w.context);
  // An empty file empties the memo, which stays visible.
  EXPECT_THAT(w.window.notes, IsEmpty());
  EXPECT_TRUE(w.window.notes_visible);
}

// Notes far beyond what the memo can show: it shows their start and says
// that the rest was left out.
TEST(CheckNotes, LongNotesAreCutAndTheMemoSaysSo) {
  UpdateWorld w;
  w.InstallPos("vintaro_300.exe");
  w.PublishManifest(301, 295);
  std::string notes = "Version 3.0.1\r\n";
  while (notes.size() <= 4 * kNotesByteLimit) notes += "- " + std::string(98, 'n') + "\r\n";
  w.PublishFile("relnote.txt", notes);
  check_butClick(w.state, w.window, w.context);
  // At least three lines: the heading, some notes and the cut notice.
  ASSERT_GE(w.window.notes.size(), 3u);
  EXPECT_EQ(w.window.notes.front(), "Version 3.0.1");
  EXPECT_EQ(w.window.notes.back(), kNotesCutNotice);
  std::size_t shown = 0;
  for (const auto& line : w.window.notes) shown += line.size();
  // Line ends are not counted, so the shown text may reach kNotesByteLimit plus the notice.
  EXPECT_LE(shown, kNotesByteLimit + kNotesCutNotice.size());
  EXPECT_EQ(w.window.MessagePanel(), "Patch available Ver #301");
}

struct UploadCase {
  const char* name;
  bool send_data;
  // A name ending in '/' is created as a folder, not a file.
  std::vector<std::string> pos_files;  // created in the POS folder
  const char* expected_upload;         // "" when nothing is sent
};

void PrintTo(const UploadCase& c, std::ostream* os) { *os << c.name; }

class CheckUpload : public ::testing::TestWithParam<UploadCase> {};

TEST_P(CheckUpload, SendsTheFirstStoreDataFile) {
  const UploadCase& c = GetParam();
  UpdateWorld w;
  w.InstallPos("vintaro_300.exe");
  w.PublishManifest(300, 295);
  w.state.shared.send_data = c.send_data;
  for (const auto& f : c.pos_files) {
    if (f.back() == '/') {
      std::filesystem::create_directories(test::Utf8ToPath(w.pos_file(f)));
    } else {
      // Each file starts with its own name and carries 3,000 control bytes, so the byte-for-byte
      // comparison below would catch any line-end conversion.
      test::WriteFile(w.pos_file(f), "store data of " + f + std::string(3000, '\x01'));
    }
  }

  check_butClick(w.state, w.window, w.context);

  // The lambda is called at once; it counts logons on the upload account only, since the update
  // account logs on too.
  const auto upload_logons = [&] {
    int n = 0;
    for (const auto& line : w.server.CommandsNamed("USER")) {
      if (line.find(UploadAccount().user) != std::string::npos) ++n;
    }
    return n;
  }();
  std::vector<std::string> uploaded;
  // Directory order is unspecified, but at most one entry is expected.
  for (const auto& e : std::filesystem::directory_iterator(w.server.upload_root())) {
    uploaded.push_back(test::PathToUtf8(e.path().filename()));
  }
  if (*c.expected_upload != '\0') {
    EXPECT_EQ(upload_logons, 1);
    ASSERT_THAT(uploaded, ElementsAre(c.expected_upload));
    EXPECT_EQ(test::ReadFile(w.server.upload_file(c.expected_upload)),
              test::ReadFile(w.pos_file(c.expected_upload)));
    // The upload switches to image type, so the bytes are sent unchanged.
    EXPECT_THAT(w.server.CommandsNamed("TYPE"), testing::Contains(HasSubstr("TYPE I")));
  } else {
    EXPECT_EQ(upload_logons, 0);
    EXPECT_THAT(uploaded, IsEmpty());
  }
  // Either way the check went on to its end.
  EXPECT_EQ(w.window.MessagePanel(), "No update available.");
  EXPECT_EQ(w.window.banner_caption, "Local Liquor Version 300 Web Version 300");
}

// In FirstOfSeveral the expected file sorts first by name although a lower-case one was written
// earlier, and in FirstMatchIsAFolder a folder sorting first means nothing is sent.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckUpload,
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

// By the time the upload throws, the archive is chosen and the notes are shown, but the install
// archive, banner and marker are not yet set.
TEST(CheckUpload, RefusedUploadEndsTheCheckBeforeTheBanner) {
  UpdateWorld w;
  w.InstallPos("vintaro_300.exe");
  w.PublishManifest(300, 295);
  w.state.shared.send_data = true;
  test::WriteFile(w.pos_file("BD1.DBF"), "data");
  w.context.upload_account.password = "wrong";

  EXPECT_THROW(check_butClick(w.state, w.window, w.context), QxError);
  EXPECT_EQ(w.state.update.update_archive, "version300.zip");
  EXPECT_TRUE(w.window.notes_visible);
  EXPECT_EQ(w.state.update.install_archive, "");
  EXPECT_EQ(w.window.banner_caption, "");
  EXPECT_FALSE(std::filesystem::exists(w.pos_file("qxversion.ini")));
}

// A failed logon on the update account does not throw, and nothing is downloaded.
TEST(CheckLogon, FailedLogonEndsQuietlyOrShowsTheErrorInDebugMode) {
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "debug" : "no debug");
    UpdateWorld w;
    w.InstallPos("vintaro_296.exe");
    w.PublishManifest(300, 295);
    w.state.shared.debug_mode = debug;
    w.context.update_account.password = "not the password";
    w.state.update.party_stop = 17;
    w.state.update.web_version = 250;
    w.window.SetMessagePanel("earlier text");

    EXPECT_NO_THROW(check_butClick(w.state, w.window, w.context));

    // Both are 295 although nothing was downloaded, while web_version keeps its preset 250, so it
    // is set only from the manifest.
    EXPECT_EQ(w.state.update.liquor_req, 295);
    EXPECT_EQ(w.state.update.party_stop, 295);
    EXPECT_EQ(w.state.update.web_version, 250);
    // The panel keeps its earlier text because the check stops before writing to it.
    EXPECT_EQ(w.window.MessagePanel(), "earlier text");
    EXPECT_FALSE(std::filesystem::exists(w.app.file("relnote.txt")));
    if (debug) {
      ASSERT_EQ(w.window.shown.size(), 1u);
      EXPECT_EQ(w.window.shown[0].kind, "ShowMessagePos");
      EXPECT_THAT(w.window.shown[0].text, HasSubstr("refused the user name or password"));
    } else {
      EXPECT_THAT(w.window.shown, IsEmpty());
    }
  }
}

TEST(CheckLogon, UnreachableServerEndsQuietly) {
  UpdateWorld w;
  // With debug mode on, the connection error is shown, and the message panel is never touched.
  w.context.endpoint.port = 1;  // nothing listens there
  w.state.shared.debug_mode = true;
  check_butClick(w.state, w.window, w.context);
  ASSERT_EQ(w.window.shown.size(), 1u);
  EXPECT_THAT(w.window.shown[0].text, HasSubstr("cannot be reached"));
  EXPECT_TRUE(w.window.message_panel_history.empty());
}

TEST(CheckDebug, DebugModeAnnouncesTheDownload) {
  UpdateWorld w;
  w.InstallPos("vintaro_296.exe");
  w.PublishManifest(300, 295);
  w.state.shared.debug_mode = true;
  check_butClick(w.state, w.window, w.context);
  // The debug notice comes before the download, as the first of at least two shown boxes.
  ASSERT_GE(w.window.shown.size(), 2u);
  EXPECT_EQ(w.window.shown[0].kind, "ShowMessagePos");
  EXPECT_EQ(w.window.shown[0].text, "download relnot.txt");
}

// The notes are downloaded before the manifest; when the manifest is missing, the error is thrown
// before log-off, so the panel stays "Connected" and no QUIT is sent.
TEST(CheckDownload, MissingManifestEndsTheCheckWithTheError) {
  UpdateWorld w;
  w.InstallPos("vintaro_296.exe");
  // No version.ini on the server.
  try {
    check_butClick(w.state, w.window, w.context);
    FAIL() << "the failed download was not raised";
  } catch (const QxError& e) {
    EXPECT_THAT(e.what(), HasSubstr("version.ini"));
    EXPECT_THAT(e.what(), HasSubstr("not on the server"));
  }
  EXPECT_EQ(w.window.MessagePanel(), "Checking for update.");
  EXPECT_TRUE(std::filesystem::exists(w.app.file("relnote.txt")));
  EXPECT_TRUE(std::filesystem::exists(w.app.file("patchnote.txt")));
  EXPECT_FALSE(std::filesystem::exists(w.app.file("version.ini")));
  EXPECT_EQ(w.window.connection_panel, "Connected");  // no log-off
  EXPECT_THAT(w.server.CommandsNamed("QUIT"), IsEmpty());
}

// The utility's folder and the POS's may be named in the store's language:
// the check downloads into one and reads the other through paths beyond
// ASCII.
TEST(CheckDownload, WorksInFoldersNamedBeyondAscii) {
  namespace fs = std::filesystem;
  UpdateWorld w;
  const fs::path app = w.app.path() / test::Utf8ToPath("QX B\u00fcro \u2713");
  fs::create_directories(app);
  // Appending "" puts a trailing separator on the path, as dir_with_sep does in UpdateWorld.
  w.state.shared.app_dir = test::PathToUtf8(app / "");
  const fs::path pos = w.drive.root() / test::Utf8ToPath("Vintaro Caf\u00e9");
  fs::create_directories(pos);
  fs::copy_file(test::PosExeFixture("vintaro_296.exe"), pos / "vintaro.exe");
  // POS paths are given through the test drive with backslashes, as UpdateWorld gives them.
  w.state.shared.pos_exe_path = w.drive.Path("Vintaro Caf\u00e9\\vintaro.exe");
  w.state.shared.pos_dir = w.drive.Path("Vintaro Caf\u00e9\\");
  w.PublishManifest(300, 295);

  check_butClick(w.state, w.window, w.context);

  EXPECT_EQ(w.window.banner_caption, "Local Liquor Version 296 Web Version 300");
  EXPECT_TRUE(w.state.update.update_offered);
  EXPECT_EQ(test::ReadFile(app / "relnote.txt"),
            test::WithLocalLineEnds("Release notes\nfull update\n"));
  EXPECT_THAT(w.window.notes, ElementsAre("Release notes", "full update"));
}

// Sent in ASCII mode: CRLF on the wire, this system's line ends here,
// whatever the server kept;
// also from a server that puts its own CR before every LF (CR CR LF for a
// CRLF file), whose notes must not show every line twice.
TEST(CheckDownload, NotesArriveWithThisSystemsLineEnds) {
  // In the second pass the server sends CR CR LF for each CRLF line end; both passes must give the
  // same file and memo.
  for (const bool own_cr : {false, true}) {
    SCOPED_TRACE(own_cr ? "server adds its own CR" : "server converts");
    UpdateWorld w;
    w.InstallPos("vintaro_300.exe");
    w.PublishManifest(300, 295);
    if (own_cr) {
      for (const char* name : {"relnote.txt", "patchnote.txt", "version.ini"}) {
        w.server.InjectFault(name, test::FtpFault::kCrBeforeEveryLf);
      }
    }
    check_butClick(w.state, w.window, w.context);
    EXPECT_EQ(test::ReadFile(w.app.file("relnote.txt")),
              test::WithLocalLineEnds("Release notes\nfull update\n"));
    EXPECT_EQ(test::ReadFile(w.app.file("patchnote.txt")),
              test::WithLocalLineEnds("Patch notes\npatch 295\n"));
    EXPECT_THAT(w.window.notes, ElementsAre("Release notes", "full update"));
    // One TYPE A serves the three files on the one connection.
    EXPECT_THAT(w.server.CommandsNamed("TYPE"), ElementsAre(HasSubstr("TYPE A")));
  }
}

TEST(CheckEvents, ConnectionPanelAndProgressFollowTheTransfers) {
  UpdateWorld w;
  w.InstallPos("vintaro_300.exe");
  w.PublishManifest(300, 295);
  check_butClick(w.state, w.window, w.context);
  EXPECT_EQ(w.window.connection_panel, "Disconnected");
  // The last transfer was version.ini: the bytes that crossed the wire,
  // each line end as CR LF, are in the hint.
  const std::string manifest = test::ReadFile(w.server.update_file("version.ini"));
  // The hint counts wire bytes, one extra CR per LF: "[updates]\ncurrent=300\nparty_stop=295\n" is
  // 37 bytes with 3 LFs, so the hint reads 40.
  const auto wire_size = manifest.size() + std::count(manifest.begin(), manifest.end(), '\n');
  EXPECT_EQ(w.window.progress_hint, std::to_string(wire_size) + " Bytes transfered");
  // The bar reached 100 at some point, and the outcome test shows it ends at 0.
  EXPECT_THAT(w.window.progress_history, testing::Contains(100));
}

TEST(CheckSelfUpdate, ANewerUtilityTakesPrecedence) {
  UpdateWorld w;
  w.InstallPos("vintaro_296.exe");
  w.PublishManifest(300, 295);
  int wizard_runs = 0;
  // When a newer utility is found, its wizard runs and the check does not start: liquor_req keeps
  // its preset 7, and no logon is made.
  w.context.new_version_available = [] { return true; };
  w.context.run_self_update = [&] { ++wizard_runs; };
  w.state.update.liquor_req = 7;

  check_butClick(w.state, w.window, w.context);

  EXPECT_EQ(wizard_runs, 1);
  EXPECT_EQ(w.state.update.liquor_req, 7);  // the check did not start
  EXPECT_THAT(w.server.CommandsNamed("USER"), IsEmpty());

  // No newer utility: the check runs.
  w.context.new_version_available = [] { return false; };
  // With no newer utility, the same world runs the full check, and the wizard count stays at 1.
  check_butClick(w.state, w.window, w.context);
  EXPECT_EQ(wizard_runs, 1);
  EXPECT_EQ(w.state.update.liquor_req, 295);
  EXPECT_TRUE(w.state.update.update_offered);
}

}  // namespace
}  // namespace qx
