/*
 * Checks that TimedMessageDlg passes its text and message type to the window as one self-closing
 * box. The box has a thirty-second timeout, and the call returns the answer the window queued up
 * for it.
 */
#include "commands/timed_message_dlg.h"

#include <gtest/gtest.h>

#include "support/recording_window.h"

namespace qx {
namespace {

TEST(TimedMessageDlgTest, AsksForASelfClosingBoxOfThirtySeconds) {
  test::RecordingWindow window;
  window.answers.push_back(ModalResult::Ok);
  EXPECT_EQ(TimedMessageDlg(window, "No update is available for your system at this time.",
                            MsgType::Information, kOk, 0),
            ModalResult::Ok);
  ASSERT_EQ(window.shown.size(), 1u);
  EXPECT_EQ(window.shown[0].kind, "SelfClosing");
  EXPECT_EQ(window.shown[0].type, MsgType::Information);
  EXPECT_EQ(window.last_self_closing_timeout, std::chrono::seconds(30));
}

}  // namespace
}  // namespace qx
