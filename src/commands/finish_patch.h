#pragma once
// Either patch entry while an earlier extraction stands unfinished (its
// marker in the update folder): the POS holds a mix of old and new files,
// so its executable's version says nothing, and the rules and the
// comparisons that read it are not consulted. The same archive is offered
// again, with words that tell the operator why.
#include <string>

#include "commands/patch_entry.h"
#include "core/app_state.h"
#include "core/window_port.h"
#include "update/update_server.h"

namespace qx {

inline constexpr const char* kUnfinishedPanel = "The last update did not finish.";
inline constexpr const char* kFinishQuestion =
    "The last update did not finish, so Vintaro may not work right.\rApply the update again now?";

// Sets install_archive to `archive`, takes a whole copy of it (from the
// update folder unless `fresh_copy`, else from the server) and unpacks it
// after the operator's Yes. Ends as UnpackPatchArchive does, or kNotReached
// when a log-on failed.
PatchEnd FinishUnfinishedPatch(AppState& state, WindowPort& window, const UpdateServer& server,
                               const std::string& archive, bool fresh_copy);

}  // namespace qx
