#include "commands/startup_check.h"

#include "commands/update_check.h"

namespace qx {

std::string StartupMessage(std::int32_t local_version_no, std::int32_t web_version_no) {
  if (local_version_no < web_version_no) return "An update is available";
  if (local_version_no > web_version_no) return "WOW You are ahead of the game!";
  return "You are running the current version";
}

void StartupCheck(AppState& state, WindowPort& window, const UpdateServer& server,
                  SelfUpdater& self_update) {
  if (state.shared.debug_mode) window.ShowMessagePos("Check web update");

  if (self_update.NewVersionAvailable()) {
    self_update.RunWizard();
    return;  // the window keeps its state
  }

  // The check asks about the utility's own update once more, as every check does.
  state.update.update_offered = false;
  CheckForUpdate(state, window, server, self_update, /*quiet_check=*/true);
  if (state.update.update_offered) return;  // the window stays up with the offer

  window.HideToTray();
  window.SetMessagePanel(StartupMessage(state.update.local_version_no, state.update.web_version_no));
}

}  // namespace qx
