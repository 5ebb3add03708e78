/*
 * Drives Tmain_frm, the updater's main window, on the test thread against a RecordingCommands
 * object that logs which commands the window starts and can run hooks inside them. Each test
 * builds the window through the fixture's Create, which first writes qx_update.ini pointing at the
 * dBase fixture POS folder with the chosen xfer flag. Create then stops the window's own timers
 * and counts program ends instead of quitting. Boxes the window opens run their own modal loops on
 * this thread, so a BoxAnswer or Ticker must exist before the call that opens the box, and it
 * answers from inside that loop.
 */
#include "win32ui/main_frm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "../ui/recording_commands.h"
#include "support/temp_dir.h"
#include "win32_test_helpers.h"

namespace qx::win32ui {
namespace {

using qx::ui::test::RecordingCommands;
using test::BoxAnswer;
using test::FindThreadWindow;
using test::PressButton;
using test::Ticker;

// A POS folder of the dBase fixtures (config.dbf, sys_type 2), written as
// Windows writes the path.
std::string FixturePos() {
  // The fixture folder macro uses forward slashes; the loop turns each one into a backslash so the
  // ini holds a Windows-style path.
  std::string path = std::string(QX_FIXTURE_DIR) + "/dbf/pos/n_type/vintaro.exe";
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

class MainFrmTest : public ::testing::Test {
 protected:
  // xfer selects the mode the window shows: 1 gives "Active", 0 gives "Passive". Each call
  // rewrites the ini and replaces frm_, and the unique_ptr destroys the window made before.
  Tmain_frm& Create(bool xfer = true) {
    qx::test::WriteFile(app_.file("qx_update.ini"), "[vintaro]\r\npath=" + FixturePos() +
                                                         "\r\nxfer=" + (xfer ? "1" : "0") +
                                                         "\r\n");
    frm_ = std::make_unique<Tmain_frm>(state_, std::vector<std::string>{},
                                       app_.file("qx_update.exe"), commands_, nullptr);
    // The timers are the tests' to tick.
    KillTimer(frm_->hwnd(), 1);
    KillTimer(frm_->hwnd(), 2);
    // program_ends_ rises by one each time the window would end the program, so quitting can be
    // checked without leaving the test.
    frm_->SetProgramEnds([this] { ++program_ends_; });
    return *frm_;
  }

  // The outer frame in screen coordinates, the rectangle that placement and the dialog anchor are
  // measured from.
  RECT Frame() const {
    RECT r{};
    GetWindowRect(frm_->hwnd(), &r);
    return r;
  }

  qx::test::TempDir app_;
  AppState state_;
  RecordingCommands commands_;
  std::unique_ptr<Tmain_frm> frm_;
  int program_ends_ = 0;
};

TEST_F(MainFrmTest, EveryControlOfTheTableIsWhereAndWhatTheTableSays) {
  Tmain_frm& frm = Create();
  RECT client{};
  GetClientRect(frm.hwnd(), &client);
  EXPECT_EQ(client.right, kClientWidth);
  EXPECT_EQ(client.bottom, kClientHeight);
  // Every row of kMainControls is checked: the control exists, stands at its place and shows its
  // text.
  for (const ControlRow& row : kMainControls) {
    SCOPED_TRACE(row.name);
    const Control* c = frm.ControlById(row.id);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->CurrentPlace(), row.place);
    EXPECT_EQ(c->Text(), row.text);
    // HELP lives on the banner; everything else on the window.
    EXPECT_EQ(GetParent(c->hwnd()), row.id == kButton1 ? frm.cur_pnl().hwnd() : frm.hwnd());
  }
  EXPECT_FALSE(frm.ControlById(kRelnote)->Visible()) << "the memo is hidden until notes arrive";
}

TEST_F(MainFrmTest, NotesAndBannerShowWhatTheCommandGave) {
  Tmain_frm& frm = Create();
  // The lines given are joined with CRLF into the memo, which also becomes visible.
  frm.ShowNotes({"Release Notes", "Version 3.0.0"});
  frm.SetBanner("Local Liquor Version 296 Web Version 300", {255, 255, 128});
  const Control* memo = frm.ControlById(kRelnote);
  EXPECT_TRUE(memo->Visible());
  EXPECT_EQ(memo->Text(), "Release Notes\r\nVersion 3.0.0");
  EXPECT_EQ(frm.cur_pnl().Text(), "Local Liquor Version 296 Web Version 300");
  EXPECT_EQ(frm.cur_pnl().colour(), RGB(255, 255, 128));
}

TEST_F(MainFrmTest, EachShowSetsTheModePanelAndColoursAndPlacesTheWindowAtTheLowerRight) {
  struct Case {
    bool xfer;
    const char* mode;
    COLORREF start;
  };
  for (const Case& c : {Case{true, "Active", RGB(0, 0, 255)}, Case{false, "Passive", RGB(0, 128, 0)}}) {
    SCOPED_TRACE(c.mode);
    Tmain_frm& frm = Create(c.xfer);
    // The window is first moved to (10, 10), so the lower-right position that follows comes from
    // Show and not from where Create left it.
    SetWindowPos(frm.hwnd(), nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    frm.Show();
    EXPECT_EQ(frm.stat().Panel(0), c.mode);
    EXPECT_EQ(frm.pbar().StartColour(), c.start);
    const RECT r = Frame();
    // For example, on a 1920 by 1080 screen a frame 700 wide and 200 high lands with left 1195 and
    // top 830: 25 pixels from the right and 50 from the bottom.
    EXPECT_EQ(r.left, GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left) - 25);
    EXPECT_EQ(r.top, GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top) - 50);
  }
}

TEST_F(MainFrmTest, PlacedBoxesOpenAtTheAnchorAlsoWhileTheWindowIsInTheTray) {
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden in the tray" : "shown");
    Tmain_frm& frm = Create();
    frm.Show();
    if (hidden) frm.HideToTray();
    const RECT r = Frame();
    // The anchor is 75 pixels in from the frame's left and at its vertical middle; for a frame
    // with top 600 and height 200, y is 700. It holds even while the window is hidden in the tray.
    const POINT anchor{r.left + 75, r.top + (r.bottom - r.top) / 2};
    EXPECT_EQ(frm.DialogAnchor().x, anchor.x);
    EXPECT_EQ(frm.DialogAnchor().y, anchor.y);

    // The BoxAnswer is made before the call because the box blocks; its ticker finds the box,
    // class #32770, inside the box's loop and records where it opened.
    BoxAnswer yes(IDYES);
    EXPECT_EQ(frm.MessageDlgPos("Apply the update now?", MsgType::Custom, kYes | kNo),
              ModalResult::Yes);
    EXPECT_EQ(yes.rect.left, anchor.x);
    EXPECT_EQ(yes.rect.top, anchor.y);
    EXPECT_EQ(yes.message, L"Apply the update now?");

    BoxAnswer ok(IDOK);
    frm.ShowMessagePos("Be sure ALL machines are out of Vintaro.");
    EXPECT_EQ(ok.rect.left, anchor.x);
    EXPECT_EQ(ok.rect.top, anchor.y);
  }
}

TEST_F(MainFrmTest, ALineBreakOfACommandsTextIsALineBreakInTheBox) {
  Tmain_frm& frm = Create();
  BoxAnswer ok(IDOK);
  // A lone \r in a command's text becomes \r\n in the box.
  frm.ShowMessage("Download is complete\rApply the update now?");
  EXPECT_EQ(ok.message, L"Download is complete\r\nApply the update now?");
}

TEST_F(MainFrmTest, TheSelfClosingBoxClosesItselfAndNoOtherWindow) {
  Tmain_frm& frm = Create();
  frm.Show();
  // Left alone, it closes after its time and reports no answer.
  EXPECT_EQ(frm.ShowSelfClosingMessage("No update is available for your system at this time.",
                                       MsgType::Information, kOk, std::chrono::milliseconds(150)),
            ModalResult::None);

  // Answered early, its time-out must not close the next box, which stays
  // until the operator answers it.
  {
    BoxAnswer early(IDOK);
    EXPECT_EQ(frm.ShowSelfClosingMessage("Patch is available Version 300", MsgType::Information,
                                         kOk, std::chrono::milliseconds(300)),
              ModalResult::Ok);
  }
  // Timing starts after the early-answered box has returned and its Ticker is gone. The late
  // answer waits 700 ms, well past the 300 ms time-out. If that stale time-out closed this box
  // instead, answered_at would stay 0 and the result would not be Yes.
  const ULONGLONG opened = GetTickCount64();
  ULONGLONG answered_at = 0;
  Ticker late([&] {
    HWND box = FindThreadWindow(L"#32770");
    if (box == nullptr || GetTickCount64() - opened < 700) return false;
    answered_at = GetTickCount64();
    PressButton(box, IDYES);
    return true;
  });
  EXPECT_EQ(frm.MessageDlgPos("Close QX Updater, Are you sure", MsgType::Custom, kYes | kNo),
            ModalResult::Yes);
  EXPECT_NE(answered_at, 0u) << "the other box was closed by the first box's time-out";
  EXPECT_TRUE(IsWindow(frm.hwnd()));
}

TEST_F(MainFrmTest, OneCommandAtATimeClicksDroppedTicksHeld) {
  Tmain_frm& frm = Create();
  frm.Show();
  // Runs inside the first CheckForUpdate. The patch-button click posted here and the BN_CLICKED
  // sent straight to the window must both be ignored. The autotimer tick must be held while the
  // gate is busy.
  commands_.on_check = [&](AppState&, WindowPort& window) {
    // The held tick later starts CheckForUpdate again; this guard keeps that second run from
    // posting more clicks.
    if (std::count(commands_.calls.begin(), commands_.calls.end(), "CheckForUpdate") > 1) {
      return;  // the held tick's own run
    }
    // A click of the operator while the command runs, as a queued press...
    const Control* patch = frm.ControlById(kPatchBut);
    PostMessageW(patch->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(patch->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    window.KeepAlive();
    // ...and as a button notification that gets through.
    SendMessageW(frm.hwnd(), WM_COMMAND, MAKEWPARAM(kPatchBut, BN_CLICKED),
                 reinterpret_cast<LPARAM>(patch->hwnd()));
    // The four-hour tick arrives meanwhile.
    frm.autotimerTimer();
    EXPECT_TRUE(frm.gate().Busy());
  };
  frm.check_butClick();
  // After 100 ms of pumping, the log holds SetUpdateLog with the app folder, then exactly two
  // checks and no patch command, and the gate is free again.
  test::PumpFor(100);
  EXPECT_EQ(commands_.calls,
            (std::vector<std::string>{"SetUpdateLog " + app_.dir_with_sep(), "CheckForUpdate",
                                      "CheckForUpdate"}));
  EXPECT_FALSE(frm.gate().Busy());
}

// A second start hands over while the start-up check runs; the check then
// sends the window to the tray, and the hand-over must still win.
TEST_F(MainFrmTest, ARestoreAskedForDuringACommandOutlastsTheCommandsHide) {
  Tmain_frm& frm = Create();
  frm.Show();
  // The restore comes first and the command's hide after it, yet the window must end visible and
  // not minimised.
  commands_.on_startup = [&](AppState&, WindowPort& window) {
    frm.RestoreFromTray();
    window.HideToTray();
  };
  frm.min_timerTimer();
  EXPECT_TRUE(IsWindowVisible(frm.hwnd()));
  EXPECT_FALSE(frm.IsMinimised());
}

TEST_F(MainFrmTest, TheStartupTimerRunsTheCheckOnceAndSwitchesItselfOff) {
  Tmain_frm& frm = Create();
  frm.min_timerTimer();
  EXPECT_FALSE(frm.MinTimerOn());
  EXPECT_EQ(commands_.calls.back(), "StartupCheck");
}

TEST_F(MainFrmTest, TitleBarCloseAndMinimiseHideWithoutAQuestionAndTheWindowCannotBeMoved) {
  Tmain_frm& frm = Create();
  // Closing or minimising from the title bar only hides the window to the tray, asking nothing;
  // each pass restores it first.
  for (const WPARAM command : {WPARAM{SC_CLOSE}, WPARAM{SC_MINIMIZE}}) {
    frm.RestoreFromTray();
    ASSERT_TRUE(IsWindowVisible(frm.hwnd()));
    SendMessageW(frm.hwnd(), WM_SYSCOMMAND, command, 0);
    EXPECT_FALSE(IsWindowVisible(frm.hwnd()));
    EXPECT_TRUE(frm.IsMinimised());
  }
  frm.RestoreFromTray();
  const RECT before = Frame();
  // Move and maximise are refused: the position and width stay as they were.
  SendMessageW(frm.hwnd(), WM_SYSCOMMAND, SC_MOVE, 0);
  SendMessageW(frm.hwnd(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  const RECT after = Frame();
  EXPECT_EQ(before.left, after.left);
  EXPECT_EQ(before.top, after.top);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(program_ends_, 0);
}

TEST_F(MainFrmTest, QuitAsksAtTheAnchorYesEndsNoHidesToTheTray) {
  struct Case {
    int button;
    int ends;
    bool visible_after;
  };
  // With Yes, the program-end hook runs once and the window stays visible, because the hook only
  // counts. With No, the program goes on and the window is sent to the tray.
  for (const Case& c : {Case{IDYES, 1, true}, Case{IDNO, 0, false}}) {
    SCOPED_TRACE(c.button == IDYES ? "Yes" : "No");
    Tmain_frm& frm = Create();
    // program_ends_ is a fixture field that outlives each Create, so it is reset for every case.
    program_ends_ = 0;
    frm.Show();
    const POINT anchor = frm.DialogAnchor();
    BoxAnswer answer(c.button);
    frm.close_butClick();
    EXPECT_EQ(answer.message,
              L"Close QX Updater, Are you sure\r\nYou will not be notified about updates!");
    EXPECT_EQ(answer.rect.left, anchor.x);
    EXPECT_EQ(answer.rect.top, anchor.y);
    EXPECT_EQ(program_ends_, c.ends);
    EXPECT_EQ(IsWindowVisible(frm.hwnd()) != FALSE, c.visible_after);
  }
}

TEST_F(MainFrmTest, TheSessionEndsWithoutAQuestionAndLaterBoxesDoNotOpen) {
  Tmain_frm& frm = Create();
  frm.Show();
  // The session may end (TRUE), and once WM_ENDSESSION has arrived, any later question returns
  // None without opening a box.
  EXPECT_EQ(SendMessageW(frm.hwnd(), WM_QUERYENDSESSION, 0, 0), TRUE);
  SendMessageW(frm.hwnd(), WM_ENDSESSION, TRUE, 0);
  EXPECT_TRUE(frm.SessionEnding());
  EXPECT_EQ(program_ends_, 1);
  // No box may hold up the end: a question has no answer.
  EXPECT_EQ(frm.MessageDlgPos("Apply the update now?", MsgType::Custom, kYes | kNo),
            ModalResult::None);
  EXPECT_EQ(FindThreadWindow(L"#32770"), nullptr);
}

TEST_F(MainFrmTest, TheFadeSetsTheLayeredWindowsAlpha) {
  Tmain_frm& frm = Create();
  frm.Show();
  // 300 is beyond a byte and must be clamped to 255; 0 and 128 are set as given, each with
  // LWA_ALPHA.
  for (const int alpha : {255, 128, 0, 300}) {
    frm.SetOpacity(alpha);
    BYTE got = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(frm.hwnd(), nullptr, &got, &flags));
    EXPECT_EQ(got, alpha > 255 ? 255 : alpha);
    EXPECT_TRUE(flags & LWA_ALPHA);
  }
}

}  // namespace
}  // namespace qx::win32ui
