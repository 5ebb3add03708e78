#pragma once
// Commands for the window tests that only record what the window asked of
// them, in order, and run what a test gives them.
#include <functional>
#include <string>
#include <vector>

#include "commands/main_commands.h"

namespace qx::ui::test {

// The commands behind the window, recording what the window asked of them.
class RecordingCommands : public MainCommands {
 public:
  std::vector<std::string> calls;
  std::function<void(AppState&, WindowPort&)> on_startup, on_check, on_patch;

  void SetUpdateLog(const SharedState& shared) override {
    calls.push_back("SetUpdateLog " + shared.app_dir);
  }
  void StartupCheck(AppState& state, WindowPort& window) override {
    calls.push_back("StartupCheck");
    if (on_startup) on_startup(state, window);
  }
  void CheckForUpdate(AppState& state, WindowPort& window) override {
    calls.push_back("CheckForUpdate");
    if (on_check) on_check(state, window);
  }
  void ApplyNewestUpdate(AppState& state, WindowPort& window) override {
    calls.push_back("ApplyNewestUpdate");
    if (on_patch) on_patch(state, window);
  }
  void ApplyCheckedArchive(AppState&, WindowPort&) override {
    calls.push_back("ApplyCheckedArchive");
  }
};

}  // namespace qx::ui::test
