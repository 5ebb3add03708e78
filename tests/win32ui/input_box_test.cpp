#include "win32ui/input_box.h"

#include <gtest/gtest.h>

#include "win32_test_helpers.h"

namespace qx::win32ui {
namespace {

using test::FindThreadWindow;
using test::PressButton;
using test::Ticker;

// The weekend prompt: what the operator typed comes back on OK; Cancel and
// the close box give nothing, whatever was typed.
TEST(InputBoxTest, OkGivesTheTypedTextCancelAndCloseGiveNone) {
  struct Case {
    const char* name;
    int action;  // a button id, or 0 for the close box
    std::optional<std::string> expected;
  };
  const Case cases[] = {{"OK", IDOK, std::string("QRT#7364")},
                        {"Cancel", IDCANCEL, std::nullopt},
                        {"close box", 0, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring prompt_seen;
    Ticker operator_([&] {
      HWND box = FindThreadWindow(L"QxInputBox", L"Weekend Override");
      if (box == nullptr) return false;
      HWND edit = FindWindowExW(box, nullptr, L"EDIT", nullptr);
      wchar_t initial[64] = {};
      GetWindowTextW(edit, initial, 64);
      EXPECT_STREQ(initial, L"start");
      SetWindowTextW(edit, L"QRT#7364");
      HWND label = FindWindowExW(box, nullptr, L"STATIC", nullptr);
      wchar_t text[256] = {};
      GetWindowTextW(label, text, 256);
      prompt_seen = text;
      if (c.action == 0) {
        SendMessageW(box, WM_CLOSE, 0, 0);
      } else {
        PressButton(box, c.action);
      }
      return true;
    });
    const auto got = RunInputBox({nullptr, "Weekend Override",
                                  "Enter the code you got from Vintaro POS support.", "start"});
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(prompt_seen, L"Enter the code you got from Vintaro POS support.");
  }
}

}  // namespace
}  // namespace qx::win32ui
