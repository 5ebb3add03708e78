/*
 * Tests the settings dialog Tsetting_frm, built on a SharedState and a RecordingWindow that
 * records any box it would show. The tests cover its named controls and their geometry, and that
 * it opens centred on the screen rather than over its owner. They check that the editors are
 * filled from the state once, at construction. They check that Save writes the path and the xfer
 * flag to qx_update.ini in the app folder but takes only the path into the state at once. Each
 * test gets a fresh temporary app folder, so no ini file exists until Save writes one.
 */
#include "ui/setting_frm.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cstdlib>
#include <filesystem>

#include "core/ini_file.h"
#include "core/settings.h"
#include "support/recording_window.h"
#include "support/temp_dir.h"

namespace qx::ui {
namespace {

class SettingFrmTest : public ::testing::Test {
 protected:
  // app_dir points at the fixture's temporary folder, so a save lands there. xfer starts true, so
  // a test that unchecks the box can see "0" written.
  void SetUp() override {
    state_.app_dir = dir_.dir_with_sep();
    state_.pos_exe_path = PosPath("c:\\vintaro\\vintaro.exe");
    state_.pos_dir = PosPath("c:\\vintaro\\");
    state_.xfer = true;
  }
  // Reads a key of the vintaro section from the ini in the temporary folder. "<missing>" comes
  // back for an absent file or key, so a skipped write is never mistaken for an empty value.
  std::string Ini(const std::string& key) const {
    return IniFile(dir_.file("qx_update.ini")).ReadString("vintaro", key, "<missing>");
  }
  test::TempDir dir_;
  SharedState state_;
  // Stands in for the boxes the dialog would show: tests read its shown list instead of answering
  // real message boxes.
  test::RecordingWindow dialogs_;
};

TEST_F(SettingFrmTest, HasTheControlsUnderTheirNames) {
  Tsetting_frm dlg(state_, dialogs_);
  EXPECT_EQ(dlg.windowTitle(), "QX Update settings");
  EXPECT_EQ(dlg.size(), QSize(728, 159));
  auto* tabs = dlg.findChild<QTabWidget*>("tabs");
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->count(), 1);
  EXPECT_EQ(tabs->tabText(0), "Vintaro");
  EXPECT_EQ(tabs->geometry(), QRect(8, 8, 625, 137));
  auto* label = dlg.findChild<QLabel*>("Label1");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Liquor Store Path");
  auto* qxpath = dlg.findChild<QLineEdit*>("qxpath");
  ASSERT_NE(qxpath, nullptr);
  EXPECT_EQ(qxpath->pos(), QPoint(8, 20));
  EXPECT_EQ(qxpath->width(), 260);
  auto* chk = dlg.findChild<QCheckBox*>("xfer_chk");
  ASSERT_NE(chk, nullptr);
  EXPECT_EQ(chk->text(), "Active Xfer");
  EXPECT_EQ(chk->pos(), QPoint(496, 73));
  auto* save = dlg.findChild<QPushButton*>("Button1");
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->text(), "&Save");
  EXPECT_EQ(save->geometry(), QRect(645, 120, 75, 25));
}

// Opened from the main window at the lower right, the dialog still stands
// in the middle of the screen, every time it is shown.
TEST_F(SettingFrmTest, OpensCentredOnTheScreenNotOverItsOwner) {
  QWidget owner;
  owner.setFixedSize(667, 670);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  owner.move(screen.right() - 667 - 25, screen.bottom() - 670 - 50);
  owner.show();
  Tsetting_frm dlg(state_, dialogs_, &owner);
  // Two passes: the second shows that the dialog centres itself again after being moved away while
  // hidden, not only on its first show.
  for (int shown = 0; shown < 2; ++shown) {
    SCOPED_TRACE(shown);
    dlg.show();
    const QRect frame = dlg.frameGeometry();
    // A tolerance of one pixel allows for a frame or screen of odd size, whose centre rounds
    // differently.
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1);
    EXPECT_TRUE(screen.contains(frame));
    dlg.reject();
    dlg.move(screen.right() - 200, screen.bottom() - 100);  // moved away while hidden
  }
}

TEST_F(SettingFrmTest, CreationCopiesTheSettingsOnceAndUnsavedEditsSurviveClosing) {
  Tsetting_frm dlg(state_, dialogs_);
  EXPECT_EQ(dlg.qxpath()->text(), "c:\\vintaro\\vintaro.exe");
  EXPECT_TRUE(dlg.xfer_chk()->isChecked());

  // This edit is made before the dialog is shown and closed. It must still be there afterwards,
  // while the later change to the state must not reach the editor.
  dlg.qxpath()->setText("d:\\pos\\vintaro.exe");
  dlg.show();
  dlg.reject();  // the title-bar close box
  state_.pos_exe_path = PosPath("e:\\other.exe");
  dlg.show();
  EXPECT_EQ(dlg.qxpath()->text(), "d:\\pos\\vintaro.exe");
  // Closing without Save writes nothing, so the ini file never comes into being.
  EXPECT_FALSE(std::filesystem::exists(dir_.file("qx_update.ini")));
}

TEST_F(SettingFrmTest, SaveWritesPathAndXferAndTakesThePathAtOnce) {
  Tsetting_frm dlg(state_, dialogs_);
  dlg.show();
  dlg.qxpath()->setText("d:\\pos\\vintaro.exe");
  dlg.xfer_chk()->setChecked(false);
  dlg.save_button()->click();

  // A successful Save accepts the dialog, which hides it.
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(state_.pos_exe_path.text(), "d:\\pos\\vintaro.exe");
  EXPECT_EQ(state_.pos_dir.text(), "c:\\vintaro\\");  // until the next start
  EXPECT_TRUE(state_.xfer);                     // until the next start
  EXPECT_EQ(Ini("path"), "d:\\pos\\vintaro.exe");
  EXPECT_EQ(Ini("xfer"), "0");
  // A save that succeeds shows no box at all.
  EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(SettingFrmTest, AWriteFailureShowsTheErrorAndKeepsTheDialogOpen) {
  // A settings path that is a folder cannot be written, whoever runs the test.
  std::filesystem::create_directory(dir_.file("qx_update.ini"));
  Tsetting_frm dlg(state_, dialogs_);
  dlg.show();
  dlg.qxpath()->setText("d:\\pos\\vintaro.exe");
  dlg.save_button()->click();

  // After a failed write the dialog stays visible, so the user can try again.
  EXPECT_TRUE(dlg.isVisible());
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].kind, "Error");
  EXPECT_EQ(dialogs_.shown[0].text, "Unable to write to " + SettingsFilePath(state_));
  // The state has taken the new path even though the file could not be written.
  EXPECT_EQ(state_.pos_exe_path.text(), "d:\\pos\\vintaro.exe");
}

}  // namespace
}  // namespace qx::ui
