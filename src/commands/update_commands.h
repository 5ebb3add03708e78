#pragma once
// The commands behind the main window, on the update server of the build
// (or the one the entry sequence was pointed at) and the one self-update.
#include "commands/main_commands.h"
#include "commands/weekend_override.h"
#include "core/clock.h"
#include "update/self_update.h"
#include "update/update_server.h"

namespace qx {

class UpdateCommands final : public MainCommands {
 public:
  // The weekend rule reads `clock` and asks for the code of the day in
  // `month_names`; both outlive the commands.
  UpdateCommands(UpdateServer server, SelfUpdater& self_update, const Clock& clock,
                 MonthNames month_names);

  void SetUpdateLog(const SharedState& shared) override;
  void StartupCheck(AppState& state, WindowPort& window) override;
  void CheckForUpdate(AppState& state, WindowPort& window) override;
  void ApplyNewestUpdate(AppState& state, WindowPort& window) override;
  void ApplyCheckedArchive(AppState& state, WindowPort& window) override;

 private:
  UpdateServer server_;
  SelfUpdater& self_update_;
  const Clock& clock_;
  MonthNames month_names_;
};

}  // namespace qx
