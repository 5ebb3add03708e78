#pragma once
// What the main window's creation does before it shows: the debug switch,
// the caption, the settings and the store's system type, in this order.
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"

namespace qx {

struct MainCreation {
  std::string caption;
  // Text of the error that stopped the sequence; the window still opens.
  std::optional<std::string> error;
};

// `parameters` are the command-line parameters after the program name.
MainCreation RunMainCreation(AppState& state, const std::vector<std::string>& parameters,
                             const std::string& own_exe_path);

}  // namespace qx
