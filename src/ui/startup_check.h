#pragma once
// The start-up check, run once by the first tick of `min_timer`: the
// diagnostic message, the utility's own update first, then a quiet update
// check, and the window goes to the tray unless the check offered something.
#include <cstdint>
#include <functional>
#include <string>

#include "core/app_state.h"
#include "core/window_port.h"

namespace qx::ui {

struct StartupCheckSteps {
  // Whether the server offers a newer utility; the working folder is left alone.
  std::function<bool()> new_version_available;
  // The self-update wizard for that version.
  std::function<void()> run_self_update;
  // A click of `check_but`.
  std::function<void()> click_check;
};

// After min_timer has switched itself off.
void StartupCheck(AppState& state, WindowPort& window, const StartupCheckSteps& steps);

// The message-panel text of the start-up check. The server's version is the
// newest one the check has just read (`web_version_no`): the archive's number
// is only set by the patch commands and is still 0 here.
std::string StartupMessage(std::int32_t local_version_no, std::int32_t web_version_no);

}  // namespace qx::ui
