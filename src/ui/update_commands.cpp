// Only with the update layer in the build.
#ifdef QX_HAVE_UPDATE
#include "ui/update_commands.h"

#include "core/file_version_text.h"
#include "ui/self_update_wizard.h"
#include "update/update_check.h"

#ifdef QX_HAVE_INSTALL
#include "install/patch_command.h"
#include "install/patch_right_button.h"
#endif

namespace qx::ui {

// No self-updater exists until SetUpdateLog runs.
UpdateCommands::UpdateCommands(ServerEndpoint endpoint, std::string own_exe_path,
                               std::vector<std::string> arguments)
    : endpoint_(std::move(endpoint)),
      own_exe_path_(std::move(own_exe_path)),
      arguments_(std::move(arguments)) {}

void UpdateCommands::SetUpdateLog(const AppState& state, WindowPort& window) {
  SelfUpdateSettings settings;
  settings.endpoint = endpoint_;
  settings.account = UpdateAccount();
  settings.own_exe_path = own_exe_path_;
  settings.own_version = GetFileVersionText(own_exe_path_);
  settings.app_dir = state.shared.app_dir;
  settings.arguments = arguments_;
  // Both callbacks hold the window by reference, so the window must outlive self_updater_ and
  // every call into it.
  settings.keep_alive = [&window] { window.KeepAlive(); };
  settings.cancelled = [&window] { return window.SessionEnding(); };
  // A second call replaces the earlier updater.
  self_updater_ = std::make_unique<SelfUpdater>(std::move(settings));
}

bool UpdateCommands::NewVersionAvailable(AppState&, WindowPort&) {
  return self_updater_ != nullptr && self_updater_->NewVersionAvailable();
}

void UpdateCommands::RunSelfUpdate(AppState&, WindowPort& window) {
  if (self_updater_ == nullptr) return;
  SelfUpdateWizard webwiz;
  // The first callback runs Execute with the wizard's progress reporter and hands the result's
  // message back to the wizard; the second keeps the window alive meanwhile.
  webwiz.Run(
      [this](const std::function<void(const std::string&, int)>& progress) {
        return self_updater_->Execute(progress).message;
      },
      [&window] { window.KeepAlive(); });
}

UpdateContext UpdateCommands::Context(AppState& state, WindowPort& window) {
  UpdateContext context;
  context.endpoint = endpoint_;
  // These callbacks hold this, state and window by reference, so a context is only valid while
  // they live; each command below passes it straight on.
  context.new_version_available = [this, &state, &window] {
    return NewVersionAvailable(state, window);
  };
  context.run_self_update = [this, &state, &window] { RunSelfUpdate(state, window); };
  return context;
}

void UpdateCommands::CheckClick(AppState& state, WindowPort& window) {
  check_butClick(state, window, Context(state, window));
}

// Without the install layer the patch entries do nothing.
void UpdateCommands::PatchClick(AppState& state, WindowPort& window) {
#ifdef QX_HAVE_INSTALL
  patch_butClick(state, window, Context(state, window));
#else
  (void)state;
  (void)window;
#endif
}

void UpdateCommands::PatchRightButton(AppState& state, WindowPort& window) {
#ifdef QX_HAVE_INSTALL
  // The right-button entry is the patch command's mouse-down handler called with a right button.
  patch_butMouseDown(state, window, Context(state, window), MouseButton::Right);
#else
  (void)state;
  (void)window;
#endif
}

}  // namespace qx::ui

#endif  // QX_HAVE_UPDATE
