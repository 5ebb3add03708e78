#pragma once
// Every window handler runs through here: an error that escapes it is shown
// in the error box with its text, and the utility goes on.
#include <exception>
#include <utility>

#include "core/dialog_port.h"

namespace qx::ui {

template <typename Fn>
bool RunHandler(DialogPort& dialogs, Fn&& fn) {
  try {
    std::forward<Fn>(fn)();
    return true;
  } catch (const std::exception& e) {
    dialogs.ShowError(e.what());
  } catch (...) {
    dialogs.ShowError("An unexpected error occurred.");
  }
  return false;
}

}  // namespace qx::ui
