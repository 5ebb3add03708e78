// The start-up check: what its message says, and, against a real FTP
// server with a real self-update, the order of its steps and when the
// window goes to the tray.
#include "commands/startup_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/qx_error.h"
#include "support/recording_progress.h"
#include "support/update_world.h"
#include "update/sha256.h"

namespace qx {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The start-up text compares with the version the check found for this
// store, so it agrees with what Check Only then says: a Party/Smoke store
// is never told of a version above its party_stop.
TEST(StartupMessageTest, ComparesTheLocalVersionWithTheNewestForThisStore) {
  struct Case {
    const char* name;
    std::int32_t sys_type, local, web, party_stop;
    const char* text;
  };
  const Case cases[] = {
      {"liquor behind", 1, 290, 300, 295, "An update is available"},
      {"liquor behind, party_stop no matter", 1, 296, 300, 295, "An update is available"},
      {"liquor current", 1, 300, 300, 295, "You are running the current version"},
      {"liquor, empty manifest", 0, 0, 0, 295, "You are running the current version"},
      {"liquor ahead", 1, 301, 300, 295, "WOW You are ahead of the game!"},
      {"party behind its stop", 2, 290, 300, 295, "An update is available"},
      {"party behind, stop above the server", 2, 296, 300, 310, "An update is available"},
      // The case a store met: 3.0.0 on the server, but 295 is as far as it goes.
      {"party at its stop, server newer", 2, 295, 300, 295, "You are running the current version"},
      {"party current, stop above the server", 2, 300, 300, 310,
       "You are running the current version"},
      {"party above its stop", 2, 296, 300, 295, "WOW You are ahead of the game!"},
      {"party above the server", 2, 301, 300, 310, "WOW You are ahead of the game!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StartupMessage(CheckEnd::kReported, {c.sys_type, c.local, c.web, c.party_stop}),
              c.text);
  }
}

// Only a check that reported compares: the versions it left may be those
// of an earlier run, or none at all.
TEST(StartupMessageTest, ACheckThatDidNotReportComparesNothing) {
  const StartupVersions current{1, 300, 300, 295};
  EXPECT_EQ(StartupMessage(CheckEnd::kNotReached, current),
            "The update server could not be reached.");
  EXPECT_EQ(StartupMessage(CheckEnd::kNoLocalVersion, current), std::nullopt);
  EXPECT_EQ(StartupMessage(CheckEnd::kSelfUpdate, current), std::nullopt);
}

// A liquor store; the self-update's log is set, so the server is asked.
class StartupCheckTest : public ::testing::Test {
 protected:
  StartupCheckTest() : self_update(w.SelfUpdateSettingsFor("1.0.0"), webwiz) {
    w.state.shared.sys_type = 1;
    test::WriteFile(w.app.file("qx_update"), "the running utility");
  }

  // The file offered is a real program carrying `version` (1.0.0 or 1.0.1).
  void OfferUtility(const std::string& version) {
    fresh = test::ReadFile(test::SelfUpdateProbe(version == "1.0.1" ? "new" : "old"));
    w.PublishFile("qx_update_new", fresh);
    w.PublishFile("qx_update.INF", "[WebUpdate]\nversion=" + version + "\nfile=qx_update_new\nsize=" +
                                       std::to_string(fresh.size()) +
                                       "\nsha256=" + Sha256Hex(fresh) + "\n");
  }

  test::UpdateWorld w;
  test::RecordingProgress webwiz;
  SelfUpdater self_update;
  std::string fresh;
};

TEST_F(StartupCheckTest, AQuietCheckFollowsTheSelfUpdateQuestionAndTheWindowGoesToTheTray) {
  struct Case {
    const char* pos;
    int web;
    const char* text;
  };
  const Case cases[] = {{"vintaro_300.exe", 300, "You are running the current version"},
                        {"vintaro_300.exe", 296, "WOW You are ahead of the game!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    w.ftp.ClearCommands();
    w.window = test::RecordingWindow();
    OfferUtility("1.0.0");  // the running version: nothing newer
    w.InstallPos(c.pos);
    w.PublishManifest(c.web, 295);
    w.state.update.update_offered = true;  // left from nothing: cleared before the check

    StartupCheck(w.state, w.window, w.server, self_update);

    // The start-up check asks, then the check asks again before its own work.
    EXPECT_THAT(w.Retrieved(), ElementsAre("qx_update.INF", "qx_update.INF", "relnote.txt",
                                         "patchnote.txt", "version.ini"));
    EXPECT_TRUE(w.window.shown.empty());  // quiet: no box to say there is no update
    // The check's report goes to the tray, then the start-up check does.
    EXPECT_EQ(w.window.hide_to_tray_calls, 2);
    EXPECT_EQ(w.window.MessagePanel(), c.text);
    EXPECT_FALSE(w.state.update.update_offered);
  }
}

// A Party/Smoke store at its party_stop while the server has newer: the
// check offers nothing, and the start-up text agrees with it.
TEST_F(StartupCheckTest, APartySmokeStoreAtItsStopIsToldItIsCurrent) {
  w.state.shared.sys_type = 2;
  w.InstallPos("vintaro_295.exe");
  w.PublishManifest(300, 295);
  StartupCheck(w.state, w.window, w.server, self_update);
  EXPECT_FALSE(w.state.update.update_offered);
  EXPECT_EQ(w.window.banner_caption, "Local Party/Smoke Version 295 Web Version 295");
  EXPECT_EQ(w.window.MessagePanel(), "You are running the current version");
}

TEST_F(StartupCheckTest, AnOfferKeepsTheWindowUpWithItsText) {
  w.InstallPos("vintaro_296.exe");
  w.PublishManifest(300, 295);
  StartupCheck(w.state, w.window, w.server, self_update);
  EXPECT_EQ(w.window.hide_to_tray_calls, 0);
  EXPECT_EQ(w.window.MessagePanel(), "Patch available Ver #300");
  ASSERT_EQ(w.window.shown.size(), 1u);  // the offer's box shows for a quiet check too
  EXPECT_EQ(w.window.shown[0].text, "Patch is available Version 300");
  EXPECT_TRUE(w.state.update.update_offered);
}

TEST_F(StartupCheckTest, ANewerUtilityRunsTheWizardInsteadOfTheCheck) {
  w.InstallPos("vintaro_296.exe");
  w.PublishManifest(300, 295);
  OfferUtility("1.0.1");

  StartupCheck(w.state, w.window, w.server, self_update);

  EXPECT_EQ(w.restarts, 1);
  EXPECT_EQ(test::ReadFile(w.app.file("qx_update")), fresh);
  EXPECT_THAT(w.Retrieved(), ElementsAre("qx_update.INF", "qx_update_new"));
  EXPECT_EQ(w.window.hide_to_tray_calls, 0);
  EXPECT_TRUE(w.window.message_panel_history.empty());
}

TEST_F(StartupCheckTest, DebugModeSaysSoAtTheAnchorFirst) {
  w.InstallPos("vintaro_300.exe");
  w.PublishManifest(300, 295);
  w.state.shared.debug_mode = true;
  StartupCheck(w.state, w.window, w.server, self_update);
  ASSERT_GE(w.window.shown.size(), 2u);
  EXPECT_EQ(w.window.shown[0].kind, "ShowMessagePos");
  EXPECT_EQ(w.window.shown[0].text, "Check web update");
  EXPECT_EQ(w.window.shown[1].text, "download relnot.txt");
}

// With the server out of reach the store is on 2.9.6 while 3.0.0 exists:
// the panel must not say it runs the current version.
TEST_F(StartupCheckTest, AServerOutOfReachIsSaidInThePanelNotTakenForCurrent) {
  w.InstallPos("vintaro_296.exe");
  w.state.update.local_version_no = 300;  // as an earlier run may have left them
  w.state.update.web_version_no = 300;
  UpdateServer dead = w.server;
  dead.endpoint.port = 1;  // nothing listens there

  StartupCheck(w.state, w.window, dead, self_update);

  EXPECT_EQ(w.window.hide_to_tray_calls, 1);
  EXPECT_TRUE(w.window.shown.empty());  // the log-on error is a debug-mode box
  EXPECT_EQ(w.window.MessagePanel(), "The update server could not be reached.");
  EXPECT_FALSE(w.state.update.update_offered);
}

TEST_F(StartupCheckTest, AnUnreadablePosVersionKeepsItsErrorText) {
  w.InstallPos("vintaro_plain.exe");
  w.PublishManifest(300, 295);
  w.state.update.local_version_no = 300;  // an earlier run's, not this POS's
  StartupCheck(w.state, w.window, w.server, self_update);
  EXPECT_EQ(w.window.hide_to_tray_calls, 1);
  EXPECT_EQ(w.window.MessagePanel(), "Error Checking Local version.");
}

TEST_F(StartupCheckTest, AFailedCheckLeavesTheWindowUp) {
  w.InstallPos("vintaro_300.exe");  // and no manifest on the server
  EXPECT_THROW(StartupCheck(w.state, w.window, w.server, self_update), QxError);
  EXPECT_EQ(w.window.hide_to_tray_calls, 0);
  EXPECT_THAT(w.window.message_panel_history, ElementsAre("Checking for update."));
}

}  // namespace
}  // namespace qx
