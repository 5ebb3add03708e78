#pragma once
// The real commands behind the main window: the update check and the
// self-update of the update layer, the patch entries of the install layer.
#include <memory>
#include <string>
#include <vector>

#include "ui/main_commands.h"
#include "update/self_update.h"
#include "update/server_endpoint.h"
#include "update/update_context.h"

namespace qx::ui {

class UpdateCommands : public MainCommands {
 public:
  // `arguments` are the parameters the utility was started with; a restart
  // after its own update passes them on.
  UpdateCommands(ServerEndpoint endpoint, std::string own_exe_path,
                 std::vector<std::string> arguments);

  void SetUpdateLog(const AppState& state, WindowPort& window) override;
  bool NewVersionAvailable(AppState& state, WindowPort& window) override;
  void RunSelfUpdate(AppState& state, WindowPort& window) override;
  void CheckClick(AppState& state, WindowPort& window) override;
  void PatchClick(AppState& state, WindowPort& window) override;
  void PatchRightButton(AppState& state, WindowPort& window) override;

  const ServerEndpoint& endpoint() const { return endpoint_; }

 private:
  UpdateContext Context(AppState& state, WindowPort& window);

  ServerEndpoint endpoint_;
  std::string own_exe_path_;
  std::vector<std::string> arguments_;
  // Made once the settings give app_dir (creation step 3); until then, or
  // when the creation stopped early, no newer version is ever offered.
  std::unique_ptr<SelfUpdater> self_updater_;
};

}  // namespace qx::ui
