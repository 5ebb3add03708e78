#include "win32ui/message_pump.h"

#include <gtest/gtest.h>

namespace qx::win32ui {
namespace {

// A confirmed quit is posted inside the command; the input dropped after
// the command must not take it with it.
TEST(MessagePumpTest, DroppingInputKeepsAPendingQuitForTheMessageLoop) {
  for (const bool pump_first : {false, true}) {
    SCOPED_TRACE(pump_first ? "pumped while the command blocks" : "dropped after the command");
    PostQuitMessage(7);
    if (pump_first) EXPECT_FALSE(PumpWithoutInput());
    DropPendingInput();
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
  }
}

TEST(MessagePumpTest, InputWaitingDuringACommandIsDroppedOtherMessagesAreDelivered) {
  HWND w = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(w, nullptr);
  PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  PostMessageW(w, WM_KEYDOWN, VK_RETURN, 0);
  constexpr UINT kNotInput = WM_APP + 5;  // a timer, a paint, a tray event
  PostMessageW(w, kNotInput, 0, 0);
  DropPendingInput();
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, w, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
  EXPECT_FALSE(PeekMessageW(&msg, w, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE));
  EXPECT_TRUE(PeekMessageW(&msg, w, kNotInput, kNotInput, PM_REMOVE));
  DestroyWindow(w);
}

}  // namespace
}  // namespace qx::win32ui
