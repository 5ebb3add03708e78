#pragma once
// The copy of an archive in the update folder, taken only when it reads
// back whole: a transfer whose size the server did not give (or gave
// wrongly) may have been cut short without anyone noticing, and a cut copy
// kept there would be offered for ever.
#include <string>

#include "core/app_state.h"
#include "core/window_port.h"
#include "update/update_server.h"

namespace qx {

// Whether a whole copy of `archive` is in the update folder. A copy that
// is there but not whole is deleted, so that it is fetched again.
bool HaveWholeArchive(const SharedState& shared, WindowPort& window, const std::string& archive);

// FetchArchive, then a check of what arrived: its directory, and, when the
// server gave no size, every entry read back. False when the log-on failed.
// A copy that fails is deleted and QxError raised with a text that says so.
bool FetchWholeArchive(const SharedState& shared, WindowPort& window, const UpdateServer& server,
                       const std::string& archive);

}  // namespace qx
