#pragma once
// What the main window's handlers, timers and tray menu run. The window
// holds one and knows nothing else of the commands; UpdateCommands is the
// real one, and the window's tests record what the window asked for.
#include "core/app_state.h"
#include "core/window_port.h"

namespace qx {

class MainCommands {
 public:
  virtual ~MainCommands() = default;

  // At the main window's creation, once the settings are read: the
  // self-update's log goes to app_dir + "update.log".
  virtual void SetUpdateLog(const SharedState& shared) = 0;
  // The first tick of the start-up timer.
  virtual void StartupCheck(AppState& state, WindowPort& window) = 0;
  // "&Check Only", its tray menu item and the four-hour timer.
  virtual void CheckForUpdate(AppState& state, WindowPort& window) = 0;
  // A click of "Apply &Patch": the newest full update.
  virtual void ApplyNewestUpdate(AppState& state, WindowPort& window) = 0;
  // A right-button press on "Apply &Patch": the archive the last check
  // chose, fetched afresh.
  virtual void ApplyCheckedArchive(AppState& state, WindowPort& window) = 0;
};

}  // namespace qx
