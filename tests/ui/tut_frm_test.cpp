/*
 * Tests the tutorial window Ttut_frm: a fixed-size dialog with a playback panel and a footer of
 * three video buttons and Close, whose media player mp plays WMV files from app_dir into the
 * panel. SetUp copies the fixture videos red.wmv and blue.wmv under names two of the buttons open.
 * The tests then tell which video is on screen by the colour at the centre of the panel's latest
 * frame. Error boxes are answered and recorded by BoxAnswerer. The tests check that a failed open
 * or module load gives one critical box, leaves the player closed and keeps the window usable.
 */
#include "ui/tut_frm.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QScreen>
#include <filesystem>

#include "ui/media_player.h"
#include "ui/player_module.h"
#include "ui/video_panel.h"
#include "ui_test_helpers.h"

namespace qx::ui {
namespace {

namespace fs = std::filesystem;
using test::BoxAnswerer;
using test::WaitFor;

class TutFrmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.app_dir = app_.dir_with_sep();
    // Two of the three videos are there; "applyupdate.wmv" is missing.
    fs::copy_file(QX_FIXTURE_DIR "/video/red.wmv", app_.file("loadupdate.wmv"));
    fs::copy_file(QX_FIXTURE_DIR "/video/blue.wmv", app_.file("checkupdate.wmv"));
  }

  // Finds a footer button by its object name; null when no button has that name.
  QPushButton* Button(Ttut_frm& tut, const char* name) {
    return tut.findChild<QPushButton*>(QString::fromUtf8(name));
  }

  // False until the panel has received a frame, so WaitFor keeps running the event loop. The
  // thresholds accept a colour near red rather than an exact value.
  static bool ShowsRed(const VideoPanel& panel) {
    if (panel.FrameCount() == 0) return false;
    const QColor c = panel.Frame().pixelColor(panel.Frame().width() / 2, panel.Frame().height() / 2);
    return c.red() > 200 && c.blue() < 60 && c.green() < 60;
  }
  static bool ShowsBlue(const VideoPanel& panel) {
    if (panel.FrameCount() == 0) return false;
    const QColor c = panel.Frame().pixelColor(panel.Frame().width() / 2, panel.Frame().height() / 2);
    return c.blue() > 200 && c.red() < 60 && c.green() < 60;
  }

  qx::test::TempDir app_;
  SharedState state_;
};

struct FooterCase {
  const char* name;
  const char* text;
  QRect place;
};

TEST_F(TutFrmTest, DialogWithThePlaybackPanelAndFooterButtons) {
  Ttut_frm tut(state_);
  EXPECT_EQ(tut.windowTitle(), "Tutorial");
  EXPECT_EQ(tut.size(), QSize(714, 811));
  // Equal minimum and maximum sizes keep the dialog from being resized.
  EXPECT_EQ(tut.minimumSize(), tut.maximumSize());
  EXPECT_EQ(tut.font().family(), "Tahoma");
  EXPECT_EQ(tut.playback()->objectName(), "playback");
  EXPECT_EQ(tut.playback()->geometry(), QRect(0, 0, 714, 754));
  QWidget* footer = tut.findChild<QWidget*>("footer");
  ASSERT_NE(footer, nullptr);
  // The panel's 754 pixels plus the footer's 57 make up the dialog's 811.
  EXPECT_EQ(footer->geometry(), QRect(0, 754, 714, 57));
  EXPECT_EQ(tut.mp().Display(), tut.playback());
  EXPECT_EQ(tut.mp().objectName(), "mp");

  const FooterCase cases[] = {{"Button1", "Loading the Updater", QRect(44, 8, 165, 34)},
                              {"Button2", "Checking for updates", QRect(215, 8, 165, 34)},
                              {"Button3", "Applying Updates", QRect(386, 8, 165, 34)},
                              {"exit_but", "Close", QRect(614, 8, 76, 34)}};
  for (const FooterCase& c : cases) {
    SCOPED_TRACE(c.name);
    QPushButton* b = Button(tut, c.name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->parentWidget(), footer);
    EXPECT_EQ(b->text(), c.text);
    EXPECT_EQ(b->geometry(), c.place);
    EXPECT_EQ(b->font().pixelSize(), 13);
    EXPECT_TRUE(b->font().bold());
  }
  tut.show();
  // Centred on the screen.
  const QRect screen = tut.screen()->geometry();
  EXPECT_EQ(tut.frameGeometry().center().x(), screen.center().x());
}

TEST_F(TutFrmTest, AVideoPlaysIntoThePanelAndTheNextOneReplacesIt) {
  Ttut_frm tut(state_);
  tut.show();
  BoxAnswerer errors;
  // Button1 opens loadupdate.wmv from the app folder.
  Button(tut, "Button1")->click();
  EXPECT_TRUE(tut.mp().IsOpen());
  EXPECT_EQ(tut.mp().OpenFile(), QString::fromStdString(app_.file("loadupdate.wmv")));
  ASSERT_TRUE(WaitFor([&] { return ShowsRed(*tut.playback()); }));
  EXPECT_TRUE(tut.mp().IsPlaying());
  // Grabbing the widget checks what is actually painted, not only the frame the panel holds.
  const QImage drawn = tut.playback()->grab().toImage();
  const QColor middle = drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
  EXPECT_GT(middle.red(), 200);
  EXPECT_LT(middle.blue(), 60);

  // Another button replaces the open file rather than opening a second one.
  Button(tut, "Button2")->click();
  EXPECT_EQ(tut.mp().OpenFile(), QString::fromStdString(app_.file("checkupdate.wmv")));
  ASSERT_TRUE(WaitFor([&] { return ShowsBlue(*tut.playback()); }));
  EXPECT_TRUE(tut.mp().IsPlaying());
  EXPECT_TRUE(errors.seen().empty());
}

TEST_F(TutFrmTest, AMissingOrUnplayableVideoReachesTheErrorBoxAfterTheOpenOneIsClosed) {
  fs::copy_file(QX_FIXTURE_DIR "/video/not_a_video.wmv", app_.file("applyupdate.wmv"));
  struct Case {
    const char* what;
    bool present;
  };
  for (const Case c : {Case{"missing", false}, Case{"not a video", true}}) {
    SCOPED_TRACE(c.what);
    if (!c.present) fs::remove(app_.file("applyupdate.wmv"));
    Ttut_frm tut(state_);
    tut.show();
    Button(tut, "Button1")->click();
    ASSERT_TRUE(WaitFor([&] { return ShowsRed(*tut.playback()); }));

    // The answerer is created only once red is playing, so it records only the box that Button3
    // raises.
    BoxAnswerer errors;
    Button(tut, "Button3")->click();
    ASSERT_EQ(errors.seen().size(), 1u);
    EXPECT_EQ(errors.seen()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(errors.seen()[0].text.contains("applyupdate.wmv")) << errors.seen()[0].text.toStdString();
    EXPECT_GT(errors.seen()[0].text.indexOf("applyupdate.wmv"), 0);  // the device's message first
    // Before the box appears the open video has been closed and the panel's frames cleared.
    EXPECT_FALSE(tut.mp().IsOpen());
    EXPECT_FALSE(tut.mp().IsPlaying());
    EXPECT_EQ(tut.playback()->FrameCount(), 0);
    EXPECT_TRUE(tut.isVisible());

    // The window goes on: the next video plays.
    Button(tut, "Button2")->click();
    EXPECT_TRUE(WaitFor([&] { return ShowsBlue(*tut.playback()); }));
  }
}

// The damaged folder holds a text file where PlayerModulePath expects the player module, and the
// empty folder holds nothing there.
TEST_F(TutFrmTest, APlayerModuleThatCannotBeLoadedIsNamedInTheErrorBoxAndTheWindowGoesOn) {
  qx::test::TempDir empty, damaged;
  qx::test::WriteFile(PlayerModulePath(QString::fromStdString(damaged.path().string())).toStdString(),
                      "not a shared library\n");
  struct Case {
    const char* what;
    std::string folder;
  };
  for (const Case& c : {Case{"missing", empty.path().string()},
                        Case{"damaged", damaged.path().string()},
                        Case{"another version", QX_FIXTURE_DIR "/player/other_version"}}) {
    SCOPED_TRACE(c.what);
    Ttut_frm tut(state_);
    const QString folder = QString::fromStdString(c.folder);
    // The module folder is set before anything is played, so the first load looks in the case's
    // folder.
    tut.mp().SetModuleFolder(folder);
    tut.show();

    BoxAnswerer errors;
    Button(tut, "Button1")->click();
    ASSERT_EQ(errors.seen().size(), 1u);
    const QString& text = errors.seen()[0].text;
    EXPECT_EQ(errors.seen()[0].icon, QMessageBox::Critical);
    // The message starts with a fixed sentence and names the module path that was tried.
    EXPECT_TRUE(text.startsWith("The video player of the tutorial could not be loaded")) << text.toStdString();
    EXPECT_TRUE(text.contains(PlayerModulePath(folder))) << text.toStdString();
    EXPECT_FALSE(tut.mp().IsOpen());
    EXPECT_EQ(tut.playback()->FrameCount(), 0);
    EXPECT_TRUE(tut.isVisible());

    // With the module back beside the executable the next video plays,
    // without a restart.
    tut.mp().SetModuleFolder(QCoreApplication::applicationDirPath());
    Button(tut, "Button2")->click();
    EXPECT_TRUE(WaitFor([&] { return ShowsBlue(*tut.playback()); }));
    // Still one box: the recovery after the failed load raised no new error.
    EXPECT_EQ(errors.seen().size(), 1u);
  }
}

// Close hides the window but leaves the player open and playing. The next button pressed after
// showing it again closes that video and opens its own.
TEST_F(TutFrmTest, CloseOnlyHidesTheWindowAndLeavesThePlayerAlone) {
  Ttut_frm tut(state_);
  tut.show();
  Button(tut, "Button1")->click();
  ASSERT_TRUE(WaitFor([&] { return ShowsRed(*tut.playback()); }));
  Button(tut, "exit_but")->click();
  EXPECT_FALSE(tut.isVisible());
  EXPECT_TRUE(tut.mp().IsOpen());
  EXPECT_TRUE(tut.mp().IsPlaying());
  EXPECT_EQ(tut.mp().OpenFile(), QString::fromStdString(app_.file("loadupdate.wmv")));

  // Shown again, the next video closes the one still open.
  tut.show();
  Button(tut, "Button2")->click();
  EXPECT_EQ(tut.mp().OpenFile(), QString::fromStdString(app_.file("checkupdate.wmv")));
  EXPECT_TRUE(WaitFor([&] { return ShowsBlue(*tut.playback()); }));
}

}  // namespace
}  // namespace qx::ui
