/*
 * Forwards each main-window command to the free function that does the work, passing along the
 * server, self-updater, clock and month names this object holds. The calls need no particular
 * order; each one takes its state and window from the caller.
 */
#include "commands/update_commands.h"

#include <utility>

#include "commands/apply_checked_archive.h"
#include "commands/apply_patch.h"
#include "commands/startup_check.h"
#include "commands/update_check.h"

namespace qx {

// The server and month names are moved into the object, while the self-updater and clock are held
// as references, so both must outlive it.
UpdateCommands::UpdateCommands(UpdateServer server, SelfUpdater& self_update, const Clock& clock,
                               MonthNames month_names)
    : server_(std::move(server)),
      self_update_(self_update),
      clock_(clock),
      month_names_(std::move(month_names)) {}

// Hands the self-updater the executable's folder taken from the shared state.
void UpdateCommands::SetUpdateLog(const SharedState& shared) {
  self_update_.SetUpdateLog(shared.app_dir);
}

void UpdateCommands::StartupCheck(AppState& state, WindowPort& window) {
  qx::StartupCheck(state, window, server_, self_update_);
}

void UpdateCommands::CheckForUpdate(AppState& state, WindowPort& window) {
  // The menu command is not quiet, so a check that finds no update still opens a box to say so.
  qx::CheckForUpdate(state, window, server_, self_update_, /*quiet_check=*/false);
}

void UpdateCommands::ApplyNewestUpdate(AppState& state, WindowPort& window) {
  qx::ApplyNewestUpdate(state, window, server_, clock_, month_names_);
}

void UpdateCommands::ApplyCheckedArchive(AppState& state, WindowPort& window) {
  qx::ApplyCheckedArchive(state, window, server_, clock_, month_names_);
}

}  // namespace qx
