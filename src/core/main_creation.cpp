#include "core/main_creation.h"

#include <exception>

#include "core/pos_tables.h"
#include "core/settings.h"

namespace qx {

MainCreation RunMainCreation(AppState& state, const std::vector<std::string>& parameters,
                             const std::string& own_exe_path) {
  MainCreation out;
  state.shared.debug_mode = ParseDebugSwitch(parameters);
  out.caption = MainCaption(own_exe_path);
  // An error skips the remaining steps: the settings read so far stay, and
  // sys_type keeps 0.
  try {
    LoadSettings(state.shared, own_exe_path);
    state.shared.sys_type = ReadSysType(state.shared);
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  return out;
}

}  // namespace qx
