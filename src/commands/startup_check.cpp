#include "commands/startup_check.h"

#include <algorithm>

#include "commands/not_reached_report.h"

namespace qx {

std::int32_t StoreWebVersion(std::int32_t sys_type, std::int32_t web_version_no,
                             std::int32_t party_stop) {
  return sys_type == 2 ? std::min(web_version_no, party_stop) : web_version_no;
}

std::optional<std::string> StartupMessage(CheckEnd end, const StartupVersions& v) {
  switch (end) {
    case CheckEnd::kNotReached:
      return kServerNotReached;
    case CheckEnd::kSelfUpdate:
    case CheckEnd::kNoLocalVersion:
      return std::nullopt;
    case CheckEnd::kReported:
      break;
  }
  const std::int32_t web = StoreWebVersion(v.sys_type, v.web_version_no, v.party_stop);
  if (v.local_version_no < web) return "An update is available";
  if (v.local_version_no > web) return "WOW You are ahead of the game!";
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
  const CheckResult result = CheckForUpdate(state, window, server, self_update, /*quiet_check=*/true);
  if (result.end == CheckEnd::kSelfUpdate) return;  // its wizard ran: the window keeps its state
  if (state.update.update_offered) return;  // the window stays up with the offer

  window.HideToTray();
  const UpdateState& u = state.update;
  if (auto text = StartupMessage(result.end, {state.shared.sys_type, u.local_version_no,
                                              u.web_version_no, u.party_stop})) {
    window.SetMessagePanel(*text);
  }
}

}  // namespace qx
