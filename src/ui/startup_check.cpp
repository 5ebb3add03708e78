#include "ui/startup_check.h"

namespace qx::ui {
namespace {

// Clears quiet_check however the check ends, so a failed quiet check does
// not leave every later check quiet.
class QuietScope {
 public:
  explicit QuietScope(UpdateState& update) : update_(update) { update_.quiet_check = true; }
  ~QuietScope() { update_.quiet_check = false; }
  QuietScope(const QuietScope&) = delete;
  QuietScope& operator=(const QuietScope&) = delete;

 private:
  UpdateState& update_;
};

}  // namespace

std::string StartupMessage(std::int32_t local_version_no, std::int32_t web_version_no) {
  std::string text;
  if (local_version_no < web_version_no) text = "An update is available";
  if (local_version_no == web_version_no) text = "You are running the current version";
  if (local_version_no > web_version_no) text = "WOW You are ahead of the game!";
  return text;
}

void StartupCheck(AppState& state, WindowPort& window, const StartupCheckSteps& steps) {
  if (state.shared.debug_mode) window.ShowMessagePos("Check web update");

  if (steps.new_version_available && steps.new_version_available()) {
    if (steps.run_self_update) steps.run_self_update();
    return;  // the window keeps its state
  }

  state.update.update_offered = false;
  {
    QuietScope quiet(state.update);
    if (steps.click_check) steps.click_check();
  }
  if (state.update.update_offered) return;  // the window stays up with the offer

  window.HideToTray();
  window.SetMessagePanel(StartupMessage(state.update.local_version_no, state.update.web_version_no));
}

}  // namespace qx::ui
