#include "ui/self_update_wizard.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

#include "ui_test_helpers.h"

namespace qx::ui {
namespace {

TEST(SelfUpdateWizardTest, ShowsEachStepThenWhatHappenedUntilClosed) {
  SelfUpdateWizard webwiz;
  std::vector<std::pair<QString, int>> seen_during;
  bool close_enabled_during = true;
  int keep_alive_calls = 0;
  bool closed_early = false;

  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(test::WaitFor([&] { return webwiz.isVisible() && webwiz.isModal(); }));
    // After the update returned: its outcome shows and Close ends the wait.
    EXPECT_EQ(webwiz.StepText(), "Update not installed: the file does not match");
    auto* close = webwiz.findChild<QPushButton*>("close");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isEnabled());
    close->click();
  });
  webwiz.Run(
      [&](const std::function<void(const std::string&, int)>& progress) {
        closed_early = !webwiz.isVisible();
        close_enabled_during = webwiz.findChild<QPushButton*>("close")->isEnabled();
        progress("Preparing the update", 0);
        seen_during.emplace_back(webwiz.StepText(), webwiz.Percent());
        progress("Downloading version 1.0.1", 40);
        seen_during.emplace_back(webwiz.StepText(), webwiz.Percent());
        progress("Downloading version 1.0.1", 140);
        seen_during.emplace_back(webwiz.StepText(), webwiz.Percent());
        return std::string("Update not installed: the file does not match");
      },
      [&] { ++keep_alive_calls; });

  EXPECT_FALSE(closed_early);
  EXPECT_FALSE(close_enabled_during);
  EXPECT_EQ(seen_during, (std::vector<std::pair<QString, int>>{
                             {"Preparing the update", 0},
                             {"Downloading version 1.0.1", 40},
                             {"Downloading version 1.0.1", 100}}));
  EXPECT_EQ(keep_alive_calls, 3);
  EXPECT_FALSE(webwiz.isVisible());
  EXPECT_EQ(webwiz.objectName(), "webwiz");
}

}  // namespace
}  // namespace qx::ui
