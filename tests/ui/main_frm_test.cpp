/*
 * Tests the main window against the commands interface it is built with: most tests create it
 * through the fixture with a recording commands object, so clicks, tray choices and timer ticks
 * show up as named calls in order. BoxAnswerer answers every box in turn and records its text,
 * icon, buttons and corner. Layout tests compare each control's parent, geometry and font with
 * fixed values. Behaviour tests drive the trips to and from the tray, the paths that close or end
 * the program, and the command gate that holds timer ticks and quits while a command runs. One
 * test wires the real update commands to a local FTP server to follow the start-up check through
 * the window.
 */
#include "ui/main_frm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "commands/update_commands.h"
#include "platform/qx_error.h"
#include "recording_commands.h"
#include "support/fixed_clock.h"
#include "support/recording_progress.h"
#include "support/update_world.h"
#include "ui/gradient_progress_bar.h"
#include "ui/setting_frm.h"
#include "ui/tut_frm.h"
#include "ui_test_helpers.h"

namespace qx::ui {
namespace {

namespace fs = std::filesystem;
using test::BoxAnswerer;
using test::RecordingCommands;
using test::WaitFor;

class MainFrmTest : public ::testing::Test {
 protected:
  // The POS folder is made once and shared by all tests of the suite, which only read it;
  // WriteSettings points each test's settings at its vintaro.exe.
  static void SetUpTestSuite() {
    pos_ = new qx::test::TempDir();
    test::MakePosFolder(*pos_);
  }
  static void TearDownTestSuite() {
    // Deleting the TempDir removes the folder with its content, and the pointer goes back to null
    // for a later set-up.
    delete pos_;
    pos_ = nullptr;
  }

  // The settings point at the POS folder; `pos_path` overrides it.
  void WriteSettings(const std::string& pos_path = "", bool xfer = true) {
    // Must come before the window is made, since the window reads the settings while it is
    // constructed (see the creation-error test); xfer=1 gives the Active mode with blue progress
    // starts, 0 the Passive mode with green ones.
    qx::test::WriteFile(app_.file("qx_update.ini"),
                        "[vintaro]\npath=" +
                            (pos_path.empty() ? pos_->file("vintaro.exe") : pos_path) +
                            "\nxfer=" + (xfer ? "1" : "0") + "\n");
  }

  // Creates the window with its timers stopped (tests that need them tick
  // them by hand or start them).
  Tmain_frm& Create(std::vector<std::string> parameters = {}) {
    // Settings a test wrote beforehand are kept, so a test can call WriteSettings with its own
    // path or xfer and then Create.
    if (!fs::exists(app_.file("qx_update.ini"))) WriteSettings();
    // The window goes first, before the commands object it was constructed with is replaced.
    frm_.reset();
    // A fresh recorder per window, so its calls begin with what this window's construction asked
    // for, the SetUpdateLog of the app folder.
    commands_ = std::make_unique<RecordingCommands>();
    frm_ = std::make_unique<Tmain_frm>(state_, std::move(parameters), app_.file("qx_update"),
                                       *commands_);
    // The constructor starts both timers; without these stops the 750 ms start-up tick would add
    // StartupCheck to the recorded calls of tests that do not expect it.
    frm_->min_timer()->stop();
    frm_->autotimer()->stop();
    // Counts each ProgramEnds of this window; tests that create several windows reset
    // program_ends_ themselves before each.
    connect_ = QObject::connect(frm_.get(), &Tmain_frm::ProgramEnds, [this] { ++program_ends_; });
    return *frm_;
  }

  template <typename T = QWidget>
  T* Child(const char* name) const {
    // Null when no descendant of type T has that object name; tests check with ASSERT_NE before
    // use.
    return frm_->findChild<T*>(QString::fromUtf8(name));
  }

  // 25 pixels from the right and 50 from the bottom, with the outer frame.
  QPoint ExpectedPlace() const {
    // With a 1920x1080 screen and an outer frame of 669x699 the place is (1920-669-25,
    // 1080-699-50) = (1226, 331); the frame size includes title bar and borders, so the outer
    // rectangle, not the client area, sits at that offset.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize outer = frm_->frameGeometry().size();
    return {screen.width() - outer.width() - 25, screen.height() - outer.height() - 50};
  }

  static qx::test::TempDir* pos_;
  qx::test::TempDir app_;
  // Kept across Create calls within a test: tests change state_.shared.xfer between shows and read
  // sys_type after a failed creation.
  AppState state_;
  std::unique_ptr<RecordingCommands> commands_;
  std::unique_ptr<Tmain_frm> frm_;
  int program_ends_ = 0;
  // Holds the connection to the current window's ProgramEnds.
  QMetaObject::Connection connect_;
};

qx::test::TempDir* MainFrmTest::pos_ = nullptr;

struct ControlCase {
  const char* name;
  // The object name of the widget the control must sit on.
  const char* parent;
  // Geometry in the parent's coordinates.
  QRect place;
  const char* text;
  const char* font;
  int points;
};

TEST_F(MainFrmTest, EveryControlUnderItsNameWithItsPlaceTextAndFont) {
  Tmain_frm& frm = Create();
  const ControlCase cases[] = {
      {"Button1", "cur_pnl", QRect(588, 4, 75, 33), "HELP", "Tahoma", 12},
      {"Button2", "main_frm", QRect(8, 213, 99, 33), "Tutorial", "Tahoma", 12},
      {"rel_hist_but", "main_frm", QRect(9, 252, 98, 124),
       "For a complete History of release notes click here", "Tahoma", 10},
      {"check_but", "main_frm", QRect(8, 378, 100, 47), "&Check Only", "Tahoma", 10},
      {"patch_but", "main_frm", QRect(8, 426, 100, 47), "Apply &Patch", "Tahoma", 10},
      {"setting_but", "main_frm", QRect(8, 474, 100, 47), "&Settings", "Tahoma", 10},
      {"print_but", "main_frm", QRect(8, 522, 100, 48), "&Print", "Tahoma", 10},
      {"close_but", "main_frm", QRect(8, 571, 100, 47), "&Quit", "Tahoma", 10},
  };
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto* b = Child<QPushButton>(c.name);
    ASSERT_NE(b, nullptr);
    // Button1 lies on cur_pnl, the banner label, so its place is measured within the banner, not
    // the window.
    EXPECT_EQ(b->parentWidget()->objectName(), c.parent);
    EXPECT_EQ(b->geometry(), c.place);
    EXPECT_EQ(b->text(), c.text);
    EXPECT_EQ(b->font().family(), c.font);
    EXPECT_EQ(b->font().pointSize(), c.points);
    EXPECT_TRUE(b->font().bold());
  }

  auto* banner = Child<QLabel>("cur_pnl");
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->geometry(), QRect(0, 0, 667, 41));
  // The banner starts empty; SetBanner fills it later.
  EXPECT_TRUE(banner->text().isEmpty());
  EXPECT_EQ(banner->font().family(), "Tahoma");
  EXPECT_EQ(banner->font().pointSize(), 14);
  EXPECT_TRUE(banner->font().bold());

  auto* memo = Child<QPlainTextEdit>("relnote");
  ASSERT_NE(memo, nullptr);
  // The notes memo stays hidden until ShowNotes.
  EXPECT_TRUE(memo->isHidden());
  EXPECT_EQ(memo->geometry(), QRect(113, 41, 554, 578));
  EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(memo->toPlainText().isEmpty());

  EXPECT_EQ(Child("separator_h")->geometry(), QRect(0, 180, 113, 2));
  EXPECT_EQ(Child("separator_v")->geometry(), QRect(112, 0, 2, 641));
  auto* pbar = Child<GradientProgressBar>("pbar");
  ASSERT_NE(pbar, nullptr);
  // The controls stack without gaps: memo 41+578 ends at 619 where the bar starts, the bar's 30
  // pixels end at 649 where the status bar starts, and its 21 pixels make the window's 670.
  EXPECT_EQ(pbar->geometry(), QRect(0, 619, 667, 30));
  EXPECT_EQ(pbar->font().family(), "Verdana");
  EXPECT_EQ(pbar->font().pointSize(), 10);
  EXPECT_EQ(pbar->cursor().shape(), Qt::WaitCursor);
  EXPECT_EQ(Child("stat")->geometry(), QRect(0, 649, 667, 21));

  EXPECT_EQ(frm.size(), QSize(667, 670));
  EXPECT_EQ(frm.font().family(), "MS Sans Serif");
  EXPECT_EQ(frm.font().pointSize(), 8);
  EXPECT_EQ(frm.windowTitle(), "QX Updater ver ");
  EXPECT_DOUBLE_EQ(frm.windowOpacity(), 1.0);
}

TEST_F(MainFrmTest, FixedBorderWithMinimiseAndCloseButNoMaximise) {
  Tmain_frm& frm = Create();
  EXPECT_EQ(frm.minimumSize(), frm.maximumSize());
  const Qt::WindowFlags flags = frm.windowFlags();
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  // No system menu: Move, Size and Maximise are not the operator's.
  EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
}

// A drag of the title bar is the window manager moving the window: it goes
// back to its place at once, not only at the next restore.
TEST_F(MainFrmTest, AMoveWhileShownEndsBackAtTheLowerRight) {
  Tmain_frm& frm = Create();
  frm.show();
  ASSERT_EQ(frm.pos(), ExpectedPlace());
  // A place near the origin and one mid-screen; each move must come back within 2 s, WaitFor
  // letting the event loop deliver the window manager's move.
  for (const QPoint to : {QPoint(10, 20), QPoint(300, 200)}) {
    SCOPED_TRACE(to.x());
    frm.move(to);
    EXPECT_TRUE(WaitFor([&] { return frm.pos() == ExpectedPlace(); }, 2000))
        << frm.pos().x() << "," << frm.pos().y();
  }
}

TEST_F(MainFrmTest, StatusBarPanelsWithTheirWidthsAndAlignments) {
  Tmain_frm& frm = Create();
  frm.show();
  // Mode panel 120 wide, message panel 300; the connection panel takes what remains.
  EXPECT_EQ(frm.ModePanel()->width(), 120);
  EXPECT_TRUE(frm.ModePanel()->alignment().testFlag(Qt::AlignLeft));
  EXPECT_EQ(frm.MessagePanelLabel()->width(), 300);
  EXPECT_TRUE(frm.MessagePanelLabel()->alignment().testFlag(Qt::AlignHCenter));
  // The last panel reaches to the bar's end, as the Windows status bar draws it.
  EXPECT_GE(frm.ConnectionPanel()->width(), 50);
  EXPECT_TRUE(frm.ConnectionPanel()->alignment().testFlag(Qt::AlignRight));
  EXPECT_LT(frm.ModePanel()->x(), frm.MessagePanelLabel()->x());
  EXPECT_LT(frm.MessagePanelLabel()->x(), frm.ConnectionPanel()->x());

  // SetMessagePanel fills both the label and what MessagePanel() reads back.
  frm.SetMessagePanel("Checking for update.");
  frm.SetConnectionPanel("Connected");
  EXPECT_EQ(frm.MessagePanelLabel()->text(), "Checking for update.");
  EXPECT_EQ(frm.MessagePanel(), "Checking for update.");
  EXPECT_EQ(frm.ConnectionPanel()->text(), "Connected");
}

struct ModeCase {
  bool xfer;
  const char* mode;
  QColor start;
};

TEST_F(MainFrmTest, ModeTextAndProgressColoursFollowXferAtEveryShow) {
  Tmain_frm& frm = Create();
  // Active, then Passive, then Active again, so the change is shown to apply in both directions
  // and at each show, not only the first.
  const ModeCase cases[] = {{true, "Active", QColor(0, 0, 255)},
                            {false, "Passive", QColor(0, 128, 0)},
                            {true, "Active", QColor(0, 0, 255)}};
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.mode);
    // xfer is changed while hidden: the window reads it again when restored.
    frm.HideToTray();
    state_.shared.xfer = c.xfer;
    frm.RestoreFromTray();
    EXPECT_EQ(frm.ModePanel()->text(), c.mode);
    // Start colours of levels 0 to 2 follow the mode; the end colours of levels 0 and 3 do not.
    for (int level = 0; level <= 2; ++level) EXPECT_EQ(frm.pbar()->StartColour(level), c.start);
    // The end colours stay as they are.
    EXPECT_EQ(frm.pbar()->EndColour(0), QColor(225, 255, 225));
    EXPECT_EQ(frm.pbar()->EndColour(3), QColor(255, 202, 202));
  }
}

TEST_F(MainFrmTest, ProgressBarDrawsFromTheStartColourToTheEndColourOverTheWholeRange) {
  // xfer=0: the Passive mode, green start RGB(0,128,0), which the left pixel checks below rely on.
  WriteSettings("", false);
  Tmain_frm& frm = Create();
  frm.show();
  // 250 is clamped to 100, and below -3 is clamped to 0.
  frm.SetProgress(250);
  EXPECT_EQ(frm.pbar()->value(), 100);
  const QImage full = frm.pbar()->grab().toImage();
  // Row 15 is the middle of the 30-pixel bar; 4 pixels in from each end keeps the samples off the
  // border.
  const QColor left = full.pixelColor(4, 15);
  const QColor right = full.pixelColor(full.width() - 5, 15);
  EXPECT_LT(left.red(), 40);
  EXPECT_GT(left.green(), 110);
  // RGB(225,255,225) has green only 30 above red, so a gap under 60 with red above 180 means the
  // right end reached the end colour.
  EXPECT_LT(right.green() - right.red(), 60);  // towards RGB(225,255,225)
  EXPECT_GT(right.red(), 180);

  frm.SetProgress(50);
  const QImage half = frm.pbar()->grab().toImage();
  // The colour at a place does not depend on how far the bar has come.
  EXPECT_EQ(half.pixelColor(4, 15), left);
  // At 50 the right end is not filled and shows the white background.
  EXPECT_EQ(half.pixelColor(half.width() - 5, 15), QColor(Qt::white));
  frm.SetProgress(-3);
  EXPECT_EQ(frm.pbar()->value(), 0);
}

TEST_F(MainFrmTest, ShowsAtTheLowerRightAtEveryShow) {
  Tmain_frm& frm = Create();
  frm.show();
  EXPECT_EQ(frm.frameGeometry().topLeft(), ExpectedPlace());
  EXPECT_EQ(frm.LowerRightPlace(), ExpectedPlace());

  // Put elsewhere while shown (a window manager that chose its own place):
  // back at once.
  frm.move(10, 20);
  // A move while shown is undone at once, checked here without waiting.
  EXPECT_EQ(frm.frameGeometry().topLeft(), ExpectedPlace());

  frm.HideToTray();
  frm.move(10, 20);  // while hidden, as after a change of screen
  // While hidden a move stays, and IsMinimised is true though the window is hidden rather than
  // minimised by the window system.
  EXPECT_EQ(frm.pos(), QPoint(10, 20));
  EXPECT_FALSE(frm.isVisible());
  EXPECT_TRUE(frm.IsMinimised());
  // The restore puts the window back at the lower right whatever its hidden position was.
  frm.RestoreFromTray();
  EXPECT_TRUE(frm.isVisible());
  EXPECT_FALSE(frm.isMinimized());
  EXPECT_FALSE(frm.IsMinimised());
  EXPECT_EQ(frm.frameGeometry().topLeft(), ExpectedPlace());
}

TEST_F(MainFrmTest, PlacedBoxesOpenAtTheAnchorAlsoWhileHidden) {
  Tmain_frm& frm = Create();
  frm.show();
  // Left + 75, Top + Height div 2, of the outer frame.
  const QPoint anchor = ExpectedPlace() + QPoint(75, frm.frameGeometry().height() / 2);
  EXPECT_EQ(frm.DialogAnchor(), anchor);
  // Hidden from here on: the anchor still comes from the lower-right place, not from what is on
  // screen.
  frm.HideToTray();

  // Answers are given in order: Ok to the first box, Yes to the second.
  BoxAnswerer answer({QMessageBox::Ok, QMessageBox::Yes});
  // Boxes are asked through WindowPort, as the commands see the window.
  WindowPort& port = frm;
  port.ShowMessagePos("Be sure ALL machines are out of Vintaro.");
  EXPECT_EQ(port.MessageDlgPos("Download is complete\rApply the update now?", MsgType::Custom,
                               kYes | kNo),
            ModalResult::Yes);
  ASSERT_EQ(answer.seen().size(), 2u);
  EXPECT_EQ(answer.seen()[0].corner, anchor);
  EXPECT_EQ(answer.seen()[0].text, "Be sure ALL machines are out of Vintaro.");
  EXPECT_EQ(answer.seen()[1].corner, anchor);
  // The \r of the message reaches the box as a line break.
  EXPECT_EQ(answer.seen()[1].text, "Download is complete\nApply the update now?");
  EXPECT_EQ(answer.seen()[1].icon, QMessageBox::NoIcon);
  // A box does not bring the hidden window back.
  EXPECT_FALSE(frm.isVisible());
}

struct CloseCase {
  const char* how;
  QMessageBox::StandardButton answer;
  bool program_ends;
};

TEST_F(MainFrmTest, QuitAsksAtTheAnchorAndYesEndsWhileAnythingElseHides) {
  const CloseCase cases[] = {{"button", QMessageBox::Yes, true},
                             {"button", QMessageBox::No, false},
                             {"tray", QMessageBox::Yes, true},
                             {"tray", QMessageBox::No, false},
                             {"tray", QMessageBox::Cancel, false}};  // closed without an answer
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.answer));
    program_ends_ = 0;
    // Each case starts from a new window and a new recorder.
    Tmain_frm& frm = Create();
    frm.show();
    const QPoint anchor = frm.DialogAnchor();
    BoxAnswerer answer({c.answer});
    // The Quit button and the tray menu's Quit1 take the same path through the question.
    if (std::string(c.how) == "button") {
      Child<QPushButton>("close_but")->click();
    } else {
      frm.tray_menu()->findChild<QAction*>("Quit1")->trigger();
    }
    ASSERT_EQ(answer.seen().size(), 1u);
    EXPECT_EQ(answer.seen()[0].text,
              "Close QX Updater, Are you sure\nYou will not be notified about updates!");
    EXPECT_EQ(answer.seen()[0].icon, QMessageBox::NoIcon);
    // Only Yes and No are offered; Cancel in the last case stands for the box closed without
    // either.
    EXPECT_EQ(answer.seen()[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(answer.seen()[0].corner, anchor);
    EXPECT_EQ(program_ends_, c.program_ends ? 1 : 0);
    // Yes ends the program and anything else hides it, so the window is gone in every case.
    EXPECT_FALSE(frm.isVisible());
    if (!c.program_ends) {
      // After a refused quit, only the Quit choices ask; the title-bar close goes on hiding
      // silently.
      EXPECT_TRUE(frm.IsMinimised());  // in the tray: the checks go quiet
      // The next title-bar close still hides without asking.
      BoxAnswerer none;
      frm.RestoreFromTray();
      frm.close();
      EXPECT_TRUE(none.seen().empty());
      EXPECT_FALSE(frm.isVisible());
    }
  }
}

TEST_F(MainFrmTest, TitleBarCloseAndMinimiseHideWithoutAQuestion) {
  Tmain_frm& frm = Create();
  BoxAnswerer answer({QMessageBox::Yes});
  frm.show();
  // close() reports false: the close is refused and the window goes to the tray instead.
  EXPECT_FALSE(frm.close());  // the close box, Alt+F4
  EXPECT_FALSE(frm.isVisible());
  EXPECT_TRUE(frm.IsMinimised());

  frm.RestoreFromTray();
  // The minimise box is handled once the state change arrives through the event loop, hence the
  // wait.
  frm.setWindowState(Qt::WindowMinimized);  // the minimise box
  EXPECT_TRUE(WaitFor([&] { return !frm.isVisible(); }));
  EXPECT_TRUE(frm.IsMinimised());
  frm.RestoreFromTray();
  EXPECT_TRUE(frm.isVisible());
  EXPECT_FALSE(frm.isMinimized());

  // Gives any late box or ProgramEnds time to arrive before checking that none came.
  test::Spin(50);
  EXPECT_TRUE(answer.seen().empty());
  EXPECT_EQ(program_ends_, 0);
}

// Counts the minimised states the window system reports to `window`.
class MinimisedReports : public QObject {
 public:
  // Filters the window's events for the lifetime of this object; the destructor removes the filter
  // before the object goes away.
  explicit MinimisedReports(QWidget& window) : window_(window) { window_.installEventFilter(this); }
  ~MinimisedReports() override { window_.removeEventFilter(this); }
  int count() const { return count_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Only spontaneous state changes count, those delivered from the window system, and only while
    // the window then reports minimised.
    if (event->type() == QEvent::WindowStateChange && event->spontaneous() && window_.isMinimized()) {
      ++count_;
    }
    // Returning false lets the window handle the event as usual.
    return false;
  }

 private:
  QWidget& window_;
  int count_ = 0;
};

// The window system may report the minimised state of the trip to the tray
// only after a quick restore brought the window back (X11 without a window
// manager does); the window is still on the screen and must stay there.
TEST_F(MainFrmTest, AStaleMinimisedReportAfterARestoreLeavesTheWindowUp) {
  Tmain_frm& frm = Create();
  frm.show();
  // The window must be mapped before the quick hide and restore that the late report follows.
  ASSERT_TRUE(WaitFor([&] { return frm.windowHandle()->isExposed(); }));
  frm.HideToTray();
  frm.RestoreFromTray();
  ASSERT_TRUE(frm.isVisible());

  // What the platform plugin delivers for its own late record of the hide.
  MinimisedReports reports(frm);
  // Set on the platform window, not the widget, so the change comes back as a report from the
  // window system.
  frm.windowHandle()->setWindowStates(Qt::WindowMinimized);
  ASSERT_TRUE(WaitFor([&] { return reports.count() > 0; }));
  // Time for the window to react wrongly to the report before it is checked.
  test::Spin(100);
  EXPECT_TRUE(frm.isVisible());
  EXPECT_FALSE(frm.IsMinimised());

  // Nothing is left behind: the tray trip and the minimise box still hide.
  frm.HideToTray();
  EXPECT_FALSE(frm.isVisible());
  frm.RestoreFromTray();
  frm.setWindowState(Qt::WindowMinimized);
  EXPECT_TRUE(WaitFor([&] { return !frm.isVisible(); }));
  EXPECT_TRUE(frm.IsMinimised());
}

TEST_F(MainFrmTest, TheEndOfTheSessionEndsWithoutTheQuestionAndWithoutBoxes) {
  Tmain_frm& frm = Create();
  frm.show();
  BoxAnswerer answer({QMessageBox::No});
  // The end of the session ends the program without the quit question.
  frm.EndSession();
  EXPECT_EQ(program_ends_, 1);
  // From then on a close is accepted, unlike the title-bar close of a running program.
  EXPECT_TRUE(frm.close());
  // A command still running shows nothing more and is answered with nothing.
  WindowPort& port = frm;
  // A box asked for afterwards is not shown and answers None.
  EXPECT_EQ(port.MessageDlgPos("Apply the update now?", MsgType::Custom, kYes | kNo),
            ModalResult::None);
  port.ShowMessage("The Update is NOT complete");
  test::Spin(50);
  EXPECT_TRUE(answer.seen().empty());
  // A second end of the session does not emit ProgramEnds again.
  frm.EndSession();
  EXPECT_EQ(program_ends_, 1);
}

TEST_F(MainFrmTest, TrayIconWithItsTooltipIconAndMenuInOrder) {
  Tmain_frm& frm = Create();
  QSystemTrayIcon* tray = frm.mytray();
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(tray->objectName(), "mytray");
  EXPECT_EQ(tray->toolTip(), "Vintaro Updater");
  EXPECT_FALSE(tray->icon().isNull());
  // The icon gives an image at tray size, 16x16.
  EXPECT_FALSE(tray->icon().pixmap(16, 16).isNull());
  // Docked once the event loop turns, and from then on.
  EXPECT_TRUE(test::WaitFor([&] { return tray->isVisible(); }));
  EXPECT_EQ(tray->contextMenu(), frm.tray_menu());
  EXPECT_EQ(frm.tray_menu()->objectName(), "tray_menu");

  QStringList items;
  for (QAction* a : frm.tray_menu()->actions()) {
    // Separators show as "-" and other entries as object name plus text, so names, captions with
    // their accelerators and order are checked together.
    items << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + " " + a->text());
  }
  EXPECT_EQ(items, QStringList({"Restore1 &Restore", "-", "CheckAll1 &Check Only", "-",
                                "Settings1 Se&ttings", "Quit1 &Quit"}));
}

TEST_F(MainFrmTest, TrayChoicesAndDoubleClickRunTheirHandlers) {
  Tmain_frm& frm = Create();
  // The settings dialog works on the same shared state and the window's dialogs, and is hooked in
  // by SetSettingsDialog.
  Tsetting_frm settings(state_.shared, frm.dialogs(), &frm);
  frm.SetSettingsDialog(&settings);
  frm.HideToTray();

  // The signal is emitted by hand in place of a real click on the tray icon.
  emit frm.mytray()->activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(frm.isVisible());
  EXPECT_EQ(frm.frameGeometry().topLeft(), ExpectedPlace());
  frm.HideToTray();
  emit frm.mytray()->activated(QSystemTrayIcon::Trigger);  // a single click does nothing
  EXPECT_FALSE(frm.isVisible());
  frm.tray_menu()->findChild<QAction*>("Restore1")->trigger();
  EXPECT_TRUE(frm.isVisible());

  frm.tray_menu()->findChild<QAction*>("CheckAll1")->trigger();
  EXPECT_EQ(commands_->calls.back(), "CheckForUpdate");

  bool was_modal = false;
  // Triggering Settings1 blocks while the modal dialog runs its own event loop, so this zero-time
  // shot runs inside that loop, records modality and rejects the dialog so trigger() returns.
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(WaitFor([&] { return settings.isVisible(); }));
    was_modal = settings.isModal();
    settings.reject();
  });
  frm.tray_menu()->findChild<QAction*>("Settings1")->trigger();
  EXPECT_TRUE(was_modal);
  EXPECT_FALSE(settings.isVisible());
}

TEST_F(MainFrmTest, ButtonsRouteToTheirCommandsAndTheRightButtonToItsOwnEntry) {
  Tmain_frm& frm = Create();
  frm.show();
  Child<QPushButton>("check_but")->click();
  Child<QPushButton>("patch_but")->click();
  auto* patch = Child<QPushButton>("patch_but");
  const QPointF at(10, 10);
  // A press of the middle button is nobody's; one of the right button is
  // the second entry of the patch command.
  for (const Qt::MouseButton button : {Qt::MiddleButton, Qt::RightButton}) {
    // Press and release are sent straight to the button, not posted, so they are handled before
    // the spin.
    QMouseEvent press(QEvent::MouseButtonPress, at, patch->mapToGlobal(at), button, button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(patch, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, patch->mapToGlobal(at), button,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(patch, &release);
    test::Spin(20);
  }
  // The middle button adds nothing; the right button adds ApplyCheckedArchive after the
  // left-button ApplyNewestUpdate.
  EXPECT_EQ(commands_->calls, (std::vector<std::string>{"SetUpdateLog " + app_.dir_with_sep(),
                                                         "CheckForUpdate", "ApplyNewestUpdate",
                                                         "ApplyCheckedArchive"}));
}

TEST_F(MainFrmTest, TutorialButtonShowsTheTutorialWindowModally) {
  Tmain_frm& frm = Create();
  Ttut_frm tut(state_.shared, &frm);
  frm.SetTutorialWindow(&tut);
  frm.show();
  bool was_modal = false;
  // As with Settings, the click blocks in the modal tutorial, so the check runs from a zero-time
  // shot and ends it with exit_but.
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(WaitFor([&] { return tut.isVisible(); }));
    was_modal = tut.isModal();
    tut.findChild<QPushButton*>("exit_but")->click();
  });
  Child<QPushButton>("Button2")->click();
  EXPECT_TRUE(was_modal);
  EXPECT_FALSE(tut.isVisible());
}

TEST_F(MainFrmTest, TimersStartAtCreationAndTheStartUpCheckRunsOnce) {
  WriteSettings();
  RecordingCommands recorded;
  // Built directly, not through Create, so its timers keep running.
  Tmain_frm frm(state_, {}, app_.file("qx_update"), recorded);
  EXPECT_EQ(frm.min_timer()->interval(), 750);
  EXPECT_TRUE(frm.min_timer()->isActive());
  // 14400000 ms is the four-hour periodic check; 750 ms is the start-up tick.
  EXPECT_EQ(frm.autotimer()->interval(), 14400000);
  EXPECT_TRUE(frm.autotimer()->isActive());

  frm.show();
  EXPECT_TRUE(WaitFor([&] { return recorded.calls.size() == 2; }, 5000));
  // 800 ms is past a second 750 ms tick, which would have added another StartupCheck had the
  // start-up timer kept running.
  test::Spin(800);  // a second tick would have come by now
  EXPECT_FALSE(frm.min_timer()->isActive());
  EXPECT_TRUE(frm.autotimer()->isActive());
  EXPECT_EQ(recorded.calls,
            (std::vector<std::string>{"SetUpdateLog " + app_.dir_with_sep(), "StartupCheck"}));
}

// The real commands behind the window, against the FTP server: the start-up
// check of a store whose POS is current, in debug mode, opens its boxes at
// the window's anchor one after the other and sends the window to the tray
// with its text.
TEST_F(MainFrmTest, TheStartUpCheckOfTheRealCommandsTalksThroughThisWindow) {
  qx::test::FtpServer ftp(qx::test::ProgramAccounts());
  // The server's current version is 300, the same as the installed executable, so the check finds
  // nothing to update.
  qx::test::WriteFile(ftp.update_file("version.ini"), "[updates]\ncurrent=300\n");
  qx::test::WriteFile(ftp.update_file("relnote.txt"), "Release notes\n");
  qx::test::WriteFile(ftp.update_file("patchnote.txt"), "Patch notes\n");
  qx::test::TempDir pos;
  test::MakePosFolder(pos);
  fs::copy_file(qx::test::PosExeFixture("vintaro_300.exe"), pos.file("vintaro.exe"));
  WriteSettings(pos.file("vintaro.exe"));

  UpdateServer server;
  server.endpoint = {ftp.host(), ftp.port()};
  server.timeouts = qx::test::ShortTimeouts();
  qx::test::RecordingProgress webwiz;
  // Self-update settings for the app's qx_update on the same server, with progress going to a
  // recorder.
  SelfUpdater self_update(MakeSelfUpdateSettings(server, app_.file("qx_update"), {}), webwiz);
  const qx::test::FixedClock thursday(2024, 3, 7);
  UpdateCommands commands(server, self_update, thursday, qx::test::EnglishMonth);
  // "/Debug" makes the commands show their step boxes.
  Tmain_frm frm(state_, {"/Debug"}, app_.file("qx_update"), commands);
  frm.min_timer()->stop();
  frm.autotimer()->stop();
  frm.show();

  BoxAnswerer answer({QMessageBox::Ok}, 100);
  // The start-up handler is called directly, so all its boxes are answered before it returns.
  frm.min_timerTimer();

  ASSERT_EQ(answer.seen().size(), 2u);
  EXPECT_EQ(answer.seen()[0].text, "Check web update");
  EXPECT_EQ(answer.seen()[1].text, "download relnot.txt");
  for (const auto& box : answer.seen()) EXPECT_EQ(box.corner, frm.DialogAnchor());
  // The current-version check ends by sending the window to the tray.
  EXPECT_FALSE(frm.isVisible());
  EXPECT_EQ(frm.MessagePanel(), "You are running the current version");
  EXPECT_EQ(frm.findChild<QLabel*>("cur_pnl")->text(), "Local Liquor Version 300 Web Version 300");
}

TEST_F(MainFrmTest, AnErrorEscapingAHandlerReachesTheErrorBox) {
  Tmain_frm& frm = Create();
  commands_->on_check = [](AppState&, WindowPort&) {
    throw QxError("Download of relnote.txt failed");
  };
  // The same throwing handler serves both the start-up check and the button.
  commands_->on_startup = commands_->on_check;
  frm.show();
  BoxAnswerer answer;
  // Unlike a successful start-up check, one that throws leaves the window on screen.
  frm.min_timerTimer();  // the start-up check: the window stays up
  Child<QPushButton>("check_but")->click();
  ASSERT_EQ(answer.seen().size(), 2u);
  for (const auto& box : answer.seen()) {
    EXPECT_EQ(box.text, "Download of relnote.txt failed");
    EXPECT_EQ(box.icon, QMessageBox::Critical);
  }
  EXPECT_TRUE(frm.isVisible());
  // The gate opens again after a handler throws, so later commands still run.
  EXPECT_FALSE(frm.gate().Busy());
}

TEST_F(MainFrmTest, ATimerTickDuringACommandIsHeldAndAClickIgnored) {
  Tmain_frm& frm = Create();
  frm.show();
  std::size_t checks_during_patch = 0;
  std::vector<std::string> held;
  commands_->on_patch = [&](AppState&, WindowPort& window) {
    // 20 ms ticks arrive while the modal box's event loop runs.
    frm.autotimer()->start(20);  // several ticks while the box is up
    window.MessageDlgPos("Download is complete\rApply the update now?", MsgType::Custom,
                         kYes | kNo);
    // A click and the tray's Check Only during the command are both ignored.
    Child<QPushButton>("check_but")->click();
    frm.tray_menu()->findChild<QAction*>("CheckAll1")->trigger();
    // Several ticks came, yet the held list has autotimer only once.
    held = frm.gate().Held();
    checks_during_patch =
        std::count(commands_->calls.begin(), commands_->calls.end(), "CheckForUpdate");
    // Stopped before the command ends so no further tick comes after it.
    frm.autotimer()->stop();
  };
  BoxAnswerer answer({QMessageBox::No}, 200);
  Child<QPushButton>("patch_but")->click();
  EXPECT_EQ(answer.seen().size(), 1u);
  EXPECT_EQ(checks_during_patch, 0u);
  EXPECT_EQ(held, (std::vector<std::string>{"autotimer"}));
  // The held tick ran once, right after the command.
  EXPECT_EQ(commands_->calls, (std::vector<std::string>{"SetUpdateLog " + app_.dir_with_sep(),
                                                         "ApplyNewestUpdate", "CheckForUpdate"}));
  EXPECT_TRUE(frm.gate().Held().empty());
}

// Quitting is never refused for another reason: a tray "&Quit" chosen
// while another command's box is up is asked as soon as that command ends.
TEST_F(MainFrmTest, AQuitDuringACommandIsAskedWhenTheCommandEnds) {
  struct Case {
    const char* name;
    QMessageBox::StandardButton answer;
    bool program_ends;
  };
  const Case cases[] = {{"Yes ends", QMessageBox::Yes, true},
                        {"No hides", QMessageBox::No, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program_ends_ = 0;
    Tmain_frm& frm = Create();
    frm.show();
    std::vector<std::string> held;
    int ends_during_command = -1;
    commands_->on_check = [&](AppState&, WindowPort& window) {
      window.ShowSelfClosingMessage("No update is available for your system at this time.",
                                    MsgType::Information, kOk, std::chrono::seconds(30));
      // The quit is held as "quit", not refused, and asked once the check returns.
      frm.tray_menu()->findChild<QAction*>("Quit1")->trigger();
      held = frm.gate().Held();
      // Records that the program had not ended while the command still ran.
      ends_during_command = program_ends_;
    };
    // Ok closes the self-closing message; the second answer goes to the quit question.
    BoxAnswerer answer({QMessageBox::Ok, c.answer}, 20);
    Child<QPushButton>("check_but")->click();

    EXPECT_EQ(held, (std::vector<std::string>{"quit"}));
    EXPECT_EQ(ends_during_command, 0);
    ASSERT_EQ(answer.seen().size(), 2u);
    EXPECT_EQ(answer.seen()[1].text,
              "Close QX Updater, Are you sure\nYou will not be notified about updates!");
    EXPECT_EQ(program_ends_, c.program_ends ? 1 : 0);
    EXPECT_FALSE(frm.isVisible());
    EXPECT_TRUE(frm.gate().Held().empty());
  }
}

// A second start or a tray restore that arrives while a command runs (the
// start-up check, which ends by sending the window to the tray) is made
// again when the command ends: the operator who asked for the window gets it.
TEST_F(MainFrmTest, ARestoreAskedForDuringACommandOutlastsItsTripToTheTray) {
  Tmain_frm& frm = Create();
  frm.show();
  commands_->on_startup = [&](AppState&, WindowPort& window) {
    // The restore is served at once while the command runs, and recorded to be made again when it
    // ends.
    frm.RestoreFromTray();  // the activation request, served while the check waits
    EXPECT_TRUE(frm.isVisible());
    window.HideToTray();  // nothing new: the check's own trip to the tray
  };
  // A zero interval lets the tick come through the event loop as a real start-up tick would.
  frm.min_timer()->start(0);
  ASSERT_TRUE(WaitFor([&] { return commands_->calls.size() == 2; }));
  // The restore asked for during the check outlasts the check's own trip to the tray.
  EXPECT_TRUE(frm.isVisible());
  EXPECT_FALSE(frm.IsMinimised());
  EXPECT_TRUE(frm.gate().Held().empty());

  // Without a restore during it, the check's trip to the tray stands.
  commands_->on_check = [](AppState&, WindowPort& window) { window.HideToTray(); };
  // Without a restore during the check, its HideToTray stands.
  Child<QPushButton>("check_but")->click();
  EXPECT_FALSE(frm.isVisible());
}

// A click the window system held back while a command blocked (only input
// waits; painting and timers go on) reaches the application after the
// command: it is dropped, not run as a late second command.
TEST_F(MainFrmTest, ClicksQueuedDuringACommandAreDroppedWhenItEnds) {
  Tmain_frm& frm = Create();
  frm.show();
  auto* check = Child<QPushButton>("check_but");
  // Posts press and release to the event queue, so they are delivered only after the current
  // handler returns.
  auto queue_click = [check] {
    const QPointF at(20, 20);
    QCoreApplication::postEvent(check, new QMouseEvent(QEvent::MouseButtonPress, at,
                                                       check->mapToGlobal(at), Qt::LeftButton,
                                                       Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(check, new QMouseEvent(QEvent::MouseButtonRelease, at,
                                                       check->mapToGlobal(at), Qt::LeftButton,
                                                       Qt::NoButton, Qt::NoModifier));
  };
  commands_->on_patch = [&](AppState&, WindowPort&) { queue_click(); };
  Child<QPushButton>("patch_but")->click();
  // The spin delivers the clicks queued during the patch; they are dropped, so no CheckForUpdate
  // follows.
  test::Spin(50);
  EXPECT_EQ(commands_->calls, (std::vector<std::string>{"SetUpdateLog " + app_.dir_with_sep(),
                                                         "ApplyNewestUpdate"}));
  // The same click with no command running is a click.
  queue_click();
  test::Spin(50);
  EXPECT_EQ(commands_->calls.back(), "CheckForUpdate");
}

TEST_F(MainFrmTest, ACreationErrorIsShownTheRestSkippedAndTheWindowStillOpens) {
  // A folder that was never made, so reading the POS fails while the window is created.
  WriteSettings(pos_->file("missing") + "/vintaro.exe");
  BoxAnswerer answer;
  Tmain_frm& frm = Create();
  ASSERT_EQ(answer.seen().size(), 1u);
  EXPECT_EQ(answer.seen()[0].icon, QMessageBox::Critical);
  EXPECT_FALSE(answer.seen()[0].text.isEmpty());
  // After the error the rest of the creation is skipped: no SetUpdateLog, sys_type stays 0 and the
  // title keeps its start text.
  EXPECT_TRUE(commands_->calls.empty());  // no self-update log
  EXPECT_EQ(state_.shared.sys_type, 0);
  EXPECT_EQ(frm.windowTitle(), "QX Updater ver ");
  frm.show();
  EXPECT_TRUE(frm.isVisible());
}

TEST_F(MainFrmTest, NotesAndProgressReachTheirControls) {
  Tmain_frm& frm = Create();
  frm.show();
  // The lines are joined with line breaks, the empty one giving a blank line, and the memo is
  // shown.
  frm.ShowNotes({"Version 3.0.0", "", "Faster printing"});
  auto* memo = Child<QPlainTextEdit>("relnote");
  EXPECT_TRUE(memo->isVisible());
  EXPECT_EQ(memo->toPlainText(), "Version 3.0.0\n\nFaster printing");
  frm.SetProgress(42);
  frm.SetProgressHint("4096 Bytes transfered");
  EXPECT_EQ(frm.pbar()->value(), 42);
  EXPECT_EQ(frm.pbar()->toolTip(), "4096 Bytes transfered");
  frm.SetOpacity(128);
  // Opacity is given on a 0 to 255 scale: 128 is about 0.502.
  EXPECT_NEAR(frm.windowOpacity(), 128 / 255.0, 0.01);
  frm.SetOpacity(255);
  EXPECT_DOUBLE_EQ(frm.windowOpacity(), 1.0);
}

TEST_F(MainFrmTest, TheFadeStepsLetTheWindowPaintAndTimersRun) {
  Tmain_frm& frm = Create();
  frm.show();
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
  tick.start(1);
  // 51 steps of 5 go from 250 down to 255-255 = 0; Pause lets the event loop run, so the 1 ms
  // timer ticks during the fade.
  for (int i = 1; i <= 51; ++i) {
    frm.SetOpacity(255 - 5 * i);
    frm.Pause(5);
  }
  EXPECT_GT(ticks, 0);
  EXPECT_DOUBLE_EQ(frm.windowOpacity(), 0.0);
  // Opacity set back while hidden is what the restored window shows.
  frm.HideToTray();
  frm.SetOpacity(255);
  frm.RestoreFromTray();
  EXPECT_DOUBLE_EQ(frm.windowOpacity(), 1.0);
}

TEST_F(MainFrmTest, ReleaseHistoryIsAnHttpAddressOnTheVendorsHost) {
  const std::string address = Tmain_frm::ReleaseHistoryAddress();
  EXPECT_EQ(address.rfind("http://", 0), 0u);
  EXPECT_EQ(address.substr(address.size() - std::string("/renewal/release.htm").size()),
            "/renewal/release.htm");
  EXPECT_GT(address.size(), std::string("http:///renewal/release.htm").size());
}

struct BannerCase {
  const char* file;
  const char* caption;
  Rgb colour;
};

// Screenshots of the window in each colour it takes, kept under the build
// folder for a look, and the colours checked where they are drawn.
TEST_F(MainFrmTest, BannerSetsTheColourOfWindowAndPanel) {
  // The first case sets no banner, so the window keeps its start colour and the banner its empty
  // text.
  const BannerCase cases[] = {
      {"main_frm_start.png", "", {192, 220, 192}},
      {"main_frm_liquor.png", "Local Liquor Version 296 Web Version 300", {0xA6, 0xCA, 0xF0}},
      {"main_frm_party.png", "Local Party/Smoke Version 290 Web Version 295", {0xFF, 0xFF, 0x00}},
  };
  const fs::path shots = fs::path(QX_BINARY_DIR) / "screenshots";
  fs::create_directories(shots);
  Tmain_frm& frm = Create();
  frm.show();
  frm.SetMessagePanel("Patch available Ver #300");
  frm.SetConnectionPanel("Disconnected");
  for (const BannerCase& c : cases) {
    SCOPED_TRACE(c.file);
    // A banner is set only for a non-empty caption; the start case shows the window as created.
    if (*c.caption != 0) {
      frm.SetBanner(c.caption, c.colour);
      frm.ShowNotes({"Release notes", "- the notes of the newest version"});
    }
    frm.SetProgress(60);
    const QImage shot = frm.grab().toImage();
    ASSERT_TRUE(shot.save(QString::fromStdString((shots / c.file).string())));
    const QColor colour(c.colour.r, c.colour.g, c.colour.b);
    // (20,20) lies in the banner, which spans 667x41 from the top left; (60,100) is in the left
    // column between the banner and Button2 at 213; (50,181) lies in the 2-pixel separator at 180.
    EXPECT_EQ(shot.pixelColor(20, 20), colour);    // banner panel
    EXPECT_EQ(shot.pixelColor(60, 100), colour);   // window, above the buttons
    EXPECT_EQ(shot.pixelColor(50, 181), QColor(Qt::black));  // horizontal separator
    EXPECT_EQ(Child<QLabel>("cur_pnl")->text(), c.caption);
  }
}

}  // namespace
}  // namespace qx::ui
