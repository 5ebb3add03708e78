#pragma once
// The two facts read from the POS's own dBase tables in the POS folder.
#include <cstdint>
#include <string>

#include "core/app_state.h"
#include "core/dbf_table.h"

namespace qx {

// The POS folder as this machine opens it: the folder of pos_exe_path, taken
// at each call, through the platform's path rules.
std::string PosTableFolder(const SharedState& state);

// "select sys_type from config", field sys_type of the first record as an integer.
std::int32_t ReadSysType(const SharedState& state);

// update.dbf is in the POS folder (any letter case); nothing is opened.
bool UpdateTableExists(const SharedState& state);

// Number of records stored in update.dbf, as the header gives it.
std::int32_t CountUpdateRecords(const SharedState& state);

// update.dbf opened, for a caller that keeps it open while a message is shown.
DbfTable OpenUpdateTable(const SharedState& state);

}  // namespace qx
