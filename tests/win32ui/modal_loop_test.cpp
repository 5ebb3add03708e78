#include "win32ui/modal_loop.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qx::win32ui {
namespace {

// The settings and tutorial windows open centred on the screen, whatever
// their size and wherever they stood before.
TEST(CentreOnScreenTest, TheOuterFrameEndsCentredOnThePrimaryScreen) {
  const struct {
    int x, y, width, height;
  } cases[] = {{0, 0, 728, 159}, {500, 400, 640, 480}, {-50, 30, 101, 77}};
  for (const auto& c : cases) {
    HWND window = CreateWindowExW(0, L"STATIC", L"centred", WS_POPUP | WS_CAPTION, c.x, c.y, c.width,
                                  c.height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    CentreOnScreen(window);
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, c.width) << c.x;  // moved, not resized
    EXPECT_LE(std::abs((r.left + r.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2), 1) << c.x;
    EXPECT_LE(std::abs((r.top + r.bottom) / 2 - GetSystemMetrics(SM_CYSCREEN) / 2), 1) << c.x;
    DestroyWindow(window);
  }
}

}  // namespace
}  // namespace qx::win32ui
