#pragma once
// The data upload of the update check: the first "BD*.DBF" of the POS
// folder goes to the data-upload account.
#include <optional>
#include <string>

#include "core/app_state.h"
#include "core/window_port.h"
#include "update/update_server.h"

namespace qx {

// The first name in `host_dir` that matches "BD*.DBF" without regard to
// case, in the order a Windows folder search returns them (by upper-cased
// name). Folders count as well, as in that search. nullopt when none.
std::optional<std::string> FirstStoreDataName(const std::string& host_dir);

// Searches pos_dir and, when the first match is a file, uploads it under its
// bare name: log on, upload, log off, none of it guarded. When nothing
// matches, no connection is opened.
void UploadStoreData(const SharedState& shared, WindowPort& window, const UpdateServer& server);

}  // namespace qx
