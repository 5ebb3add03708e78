#pragma once
// The commands behind the main window's buttons, timers and tray menu. The
// window's handlers only route to them; the update and install layers
// supply the real ones, and a build without those layers has buttons that
// do nothing.
#include "core/app_state.h"
#include "core/window_port.h"

namespace qx::ui {

class MainCommands {
 public:
  virtual ~MainCommands() = default;

  // Creation step 3, once the settings are loaded: the self-update's log
  // goes to app_dir + "update.log".
  virtual void SetUpdateLog(const AppState& /*state*/, WindowPort& /*window*/) {}

  // The self-update: whether the server offers a newer utility (the working
  // folder is left alone), and the wizard that installs it and restarts.
  virtual bool NewVersionAvailable(AppState& /*state*/, WindowPort& /*window*/) { return false; }
  virtual void RunSelfUpdate(AppState& /*state*/, WindowPort& /*window*/) {}

  // check_butClick, patch_butClick and the right-button entry of patch_but.
  virtual void CheckClick(AppState& /*state*/, WindowPort& /*window*/) {}
  virtual void PatchClick(AppState& /*state*/, WindowPort& /*window*/) {}
  virtual void PatchRightButton(AppState& /*state*/, WindowPort& /*window*/) {}
};

}  // namespace qx::ui
