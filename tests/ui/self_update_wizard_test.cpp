/*
 * Checks that SelfUpdateWizard stays hidden until its first step, then shows each step with its
 * percent while Close stays disabled. Afterwards it shows the outcome modally until Close is
 * clicked.
 */
#include "ui/self_update_wizard.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

#include "ui_test_helpers.h"

namespace qx::ui {
namespace {

TEST(SelfUpdateWizardTest, ShowsEachStepThenWhatHappenedUntilClosed) {
  SelfUpdateWizard webwiz;
  EXPECT_EQ(webwiz.objectName(), "webwiz");
  EXPECT_FALSE(webwiz.isVisible());  // until the update's first step
  auto* close = webwiz.findChild<QPushButton*>("close");
  ASSERT_NE(close, nullptr);

  // Each step lets the event loop run, so the window paints meanwhile.
  bool event_ran = false;
  // Queued before the steps, so it can only run if ShowStep processes events.
  QTimer::singleShot(0, [&] { event_ran = true; });
  std::vector<std::pair<QString, int>> seen;
  for (const auto& [step, percent] : std::vector<std::pair<std::string, int>>{
           {"Preparing the update", 0},
           {"Downloading version 1.0.1", 40},
           {"Downloading version 1.0.1", 140}}) {
    // The third step passes 140 and is expected to read back as 100.
    webwiz.ShowStep(step, percent);
    seen.emplace_back(webwiz.StepText(), webwiz.Percent());
    EXPECT_TRUE(webwiz.isVisible());
    EXPECT_FALSE(close->isEnabled());
  }
  EXPECT_TRUE(event_ran);
  EXPECT_EQ(seen, (std::vector<std::pair<QString, int>>{{"Preparing the update", 0},
                                                         {"Downloading version 1.0.1", 40},
                                                         {"Downloading version 1.0.1", 100}}));

  // The outcome shows, modal, until Close ends the wait.
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(test::WaitFor([&] { return webwiz.isVisible() && webwiz.isModal(); }));
    EXPECT_EQ(webwiz.StepText(), "Update not installed: the file does not match");
    EXPECT_TRUE(close->isEnabled());
    close->click();
  });
  // Blocks until Close is clicked; the timer queued above runs inside this wait and does the
  // click.
  webwiz.ShowOutcome("Update not installed: the file does not match");
  EXPECT_FALSE(webwiz.isVisible());
}

}  // namespace
}  // namespace qx::ui
