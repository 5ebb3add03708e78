#pragma once
// The start-up check, run once by the first tick of `min_timer`: the
// diagnostic message, the utility's own update first, then a quiet update
// check, and the window goes to the tray unless the check offered something.
#include <cstdint>
#include <optional>
#include <string>

#include "commands/update_check.h"
#include "core/app_state.h"
#include "core/window_port.h"
#include "update/self_update.h"
#include "update/update_server.h"

namespace qx {

void StartupCheck(AppState& state, WindowPort& window, const UpdateServer& server,
                  SelfUpdater& self_update);

// The newest version the check found for this store: the server's newest
// (`web_version_no`) for a liquor store; for a Party/Smoke store no more
// than `party_stop`, the newest it may be brought to.
std::int32_t StoreWebVersion(std::int32_t sys_type, std::int32_t web_version_no,
                             std::int32_t party_stop);

// The versions the start-up text compares.
struct StartupVersions {
  std::int32_t sys_type = 0;
  std::int32_t local_version_no = 0;
  std::int32_t web_version_no = 0;
  std::int32_t party_stop = 0;
};

// The message panel once the start-up check has put the window in the tray.
// Only a check that reported compares versions; one that did not reach the
// server says so, and one that could not read the POS version keeps the
// check's own text (nullopt: leave the panel as it is).
std::optional<std::string> StartupMessage(CheckEnd end, const StartupVersions& versions);

}  // namespace qx
