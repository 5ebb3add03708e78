#pragma once
// The start-up check, run once by the first tick of `min_timer`: the
// diagnostic message, the utility's own update first, then a quiet update
// check, and the window goes to the tray unless the check offered something.
#include <cstdint>
#include <string>

#include "core/app_state.h"
#include "core/window_port.h"
#include "update/self_update.h"
#include "update/update_server.h"

namespace qx {

void StartupCheck(AppState& state, WindowPort& window, const UpdateServer& server,
                  SelfUpdater& self_update);

// The message-panel text of the start-up check. The server's version is the
// newest one the check has just read (`web_version_no`).
std::string StartupMessage(std::int32_t local_version_no, std::int32_t web_version_no);

}  // namespace qx
