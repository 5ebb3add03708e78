#pragma once
// The update check: "&Check Only", its tray menu item, the four-hour timer
// and the start-up check. The utility's own update comes first; then the
// notes and the manifest, the installed version, the archive an
// installation needs, the store data for the vendor, the banner, the
// version marker, and the report.
#include <cstdint>
#include <string>

#include "core/app_state.h"
#include "core/window_port.h"
#include "update/self_update.h"
#include "update/update_server.h"

namespace qx {

// How the check reports what it found, decided from the versions alone.
struct CheckOutcome {
  bool offered = false;       // an update is offered (update_offered)
  bool in_tray = false;       // the window is minimised: a balloon only
  std::string tray_notice;    // in the tray: the balloon's text
  std::string message_panel;  // window up: the message panel's text
  std::string dialog;         // window up: the self-closing box; empty for none
  bool hide_to_tray = false;  // window up: then into the tray
};

// local_version_no against web_version_no; a Party/Smoke store is offered
// nothing above its party_stop. A quiet check (the start-up check's) opens no
// box to say there is no update; it still opens the one of an offer.
CheckOutcome DecideCheckOutcome(std::int32_t local_version_no, std::int32_t web_version_no,
                                std::int32_t sys_type, std::int32_t party_stop, bool minimised,
                                bool quiet_check);

// Shows the outcome: a tray balloon, or the message panel, the box and the
// tray as the outcome says.
void ShowCheckOutcome(const CheckOutcome& outcome, WindowPort& window);

enum class CheckEnd {
  kSelfUpdate,      // a newer utility was offered; its wizard ran instead
  kNotReached,      // the log-on failed: only that was said (panel or balloon)
  kNoLocalVersion,  // no numeric POS version: "Error Checking Local version."
  kReported,        // the outcome was shown
};

struct CheckResult {
  CheckEnd end = CheckEnd::kNotReached;
  CheckOutcome outcome;  // when reported
};

// The check of the POS version alone, after the utility's own update had
// its turn. A transfer or upload failure and a marker that cannot be written
// raise QxError and end the check where they happen.
CheckResult CheckForPosUpdate(AppState& state, WindowPort& window, const UpdateServer& server,
                              bool quiet_check);

// The whole check: a newer utility takes precedence, then CheckForPosUpdate.
CheckResult CheckForUpdate(AppState& state, WindowPort& window, const UpdateServer& server,
                           SelfUpdater& self_update, bool quiet_check);

}  // namespace qx
