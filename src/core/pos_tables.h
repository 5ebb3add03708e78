#pragma once
// The two facts read from the POS's own dBase tables in the POS folder.
#include <cstdint>

#include "core/app_state.h"
namespace qx { class DbfTable; }

namespace qx {

// "select sys_type from config", field sys_type of the first record as an integer.
std::int32_t ReadSysType(const SharedState& state);

// Number of records stored in update.dbf, as the header gives it.
std::int32_t CountUpdateRecords(const SharedState& state);

// update.dbf opened, for a caller that keeps it open while a message is shown.
DbfTable OpenUpdateTable(const SharedState& state);

}  // namespace qx
