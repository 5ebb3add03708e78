/*
 * Tests StartupCheck, which is given an AppState, a window and three steps: whether a newer
 * utility exists, the self-update, and the update check. The fixture's Steps records each call in
 * order_. This shows that the self-update replaces the check when the first step answers true, and
 * that the check runs with quiet_check set. Afterwards the window is either hidden to the tray
 * with a text comparing the local and web versions, or left up when an offer was made or the check
 * threw.
 */
#include "ui/startup_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/qx_error.h"
#include "support/recording_window.h"

namespace qx::ui {
namespace {

class StartupCheckTest : public ::testing::Test {
 protected:
  // The three lambdas are, in order: the newer-utility question (answering newer_utility_), the
  // self-update, and the check. The check records whether quiet_check was set at the moment it
  // ran, then runs check_ if a test supplied one.
  StartupCheckSteps Steps() {
    return {[this] {
              order_.push_back("new version?");
              return newer_utility_;
            },
            [this] { order_.push_back("self-update"); },
            [this] {
              order_.push_back(state_.update.quiet_check ? "quiet check" : "loud check");
              if (check_) check_();
            }};
  }

  AppState state_;
  test::RecordingWindow window_;
  std::vector<std::string> order_;
  bool newer_utility_ = false;
  // Lets a test act inside the check, for example by making an offer or throwing, after the step
  // has been recorded.
  std::function<void()> check_;
};

struct TextCase {
  std::int32_t local, web;
  const char* text;
};

// Each case uses its own state and window. Example: local 290 against web 300 is below, giving "An
// update is available"; 0 against 0 is equal, giving the current-version text.
TEST_F(StartupCheckTest, HidesAndSaysHowTheLocalVersionStandsAgainstTheServersNewest) {
  // archive_version_no is left at a value that would give a wrong text if
  // it were the one compared.
  const TextCase cases[] = {{290, 300, "An update is available"},
                            {300, 300, "You are running the current version"},
                            {310, 300, "WOW You are ahead of the game!"},
                            {0, 0, "You are running the current version"}};
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    AppState state;
    test::RecordingWindow window;
    state.update.archive_version_no = 999;
    StartupCheck(state, window,
                 {[] { return false; }, [] {},
                  [&] {
                    state.update.local_version_no = c.local;
                    state.update.web_version_no = c.web;
                  }});
    // Exactly one hide per startup, and no box shown along the way.
    EXPECT_EQ(window.hide_to_tray_calls, 1);
    EXPECT_EQ(window.message_panel_history, (std::vector<std::string>{c.text}));
    EXPECT_FALSE(state.update.quiet_check);
    EXPECT_TRUE(window.shown.empty());
  }
}

TEST_F(StartupCheckTest, TheCheckRunsQuietAfterTheSelfUpdateQuestion) {
  state_.update.update_offered = true;  // left from nothing: cleared before the check
  StartupCheck(state_, window_, Steps());
  EXPECT_EQ(order_, (std::vector<std::string>{"new version?", "quiet check"}));
  // quiet_check is set only while the check runs and is false again once StartupCheck returns.
  EXPECT_FALSE(state_.update.quiet_check);
  EXPECT_EQ(window_.hide_to_tray_calls, 1);
}

// When the check sets update_offered, the window is neither hidden nor given a version text, so
// the check's own panel text stays.
TEST_F(StartupCheckTest, AnOfferKeepsTheWindowUpWithoutAText) {
  check_ = [this] {
    state_.update.update_offered = true;
    window_.SetMessagePanel("Patch available Ver #300");
  };
  StartupCheck(state_, window_, Steps());
  EXPECT_EQ(window_.hide_to_tray_calls, 0);
  EXPECT_EQ(window_.MessagePanel(), "Patch available Ver #300");
}

// With a newer utility the check step is never called, so nothing is hidden and no text is set.
TEST_F(StartupCheckTest, ANewerUtilityRunsTheWizardInsteadOfTheCheck) {
  newer_utility_ = true;
  StartupCheck(state_, window_, Steps());
  EXPECT_EQ(order_, (std::vector<std::string>{"new version?", "self-update"}));
  EXPECT_EQ(window_.hide_to_tray_calls, 0);
  EXPECT_TRUE(window_.message_panel_history.empty());
}

// The check lambda counts the boxes shown before it ran. A count of 1 proves the debug box comes
// before the check.
TEST_F(StartupCheckTest, DebugModeSaysSoAtTheAnchorFirst) {
  state_.shared.debug_mode = true;
  check_ = [this] { order_.push_back("boxes before the check: " + std::to_string(window_.shown.size())); };
  StartupCheck(state_, window_, Steps());
  ASSERT_EQ(window_.shown.size(), 1u);
  EXPECT_EQ(window_.shown[0].kind, "ShowMessagePos");
  EXPECT_EQ(window_.shown[0].text, "Check web update");
  EXPECT_EQ(order_, (std::vector<std::string>{"new version?", "quiet check",
                                              "boxes before the check: 1"}));
}

// The exception passes out of StartupCheck unchanged. Even then quiet_check ends false, so a later
// check is not quiet.
TEST_F(StartupCheckTest, AFailedCheckLeavesTheWindowUpAndLaterChecksNotQuiet) {
  check_ = [] { throw QxError("Download of relnote.txt failed"); };
  EXPECT_THROW(StartupCheck(state_, window_, Steps()), QxError);
  EXPECT_EQ(window_.hide_to_tray_calls, 0);
  EXPECT_TRUE(window_.message_panel_history.empty());
  EXPECT_FALSE(state_.update.quiet_check);
}

}  // namespace
}  // namespace qx::ui
