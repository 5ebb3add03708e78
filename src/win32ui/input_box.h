#pragma once
// The input box: a caption, a prompt, an edit field with its initial text,
// OK and Cancel, centred on the screen. Enter is OK, Esc and the close box
// are Cancel.
#include <windows.h>

#include <optional>
#include <string>

namespace qx::win32ui {

struct InputBoxRequest {
  HWND owner = nullptr;
  std::string caption;
  std::string prompt;
  std::string initial;
};

std::optional<std::string> RunInputBox(const InputBoxRequest& request);

}  // namespace qx::win32ui
