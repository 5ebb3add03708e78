#include "core/pos_tables.h"

#include "core/paths.h"
#include "core/qx_error.h"
#include "core/sql_select.h"
#include "core/table_file.h"
#include "platform/host_path.h"

namespace qx {
namespace {

constexpr const char* kSysTypeStatement = "select sys_type from config";
constexpr const char* kUpdateTable = "update.dbf";

}  // namespace

std::string PosTableFolder(const SharedState& state) {
  return platform::ToHostPath(FolderOf(state.pos_exe_path));
}

std::int32_t ReadSysType(const SharedState& state) {
  // The engine's error level has no counterpart here: every failure raises.
  const std::string folder = PosTableFolder(state);
  std::string statement;
  statement += kSysTypeStatement;
  // Only the first record is read: the statement's one use here is the
  // first row, and a table can hold millions.
  const QueryResult result = RunSelect(folder, statement, 1);  // opened, read, closed
  // On an empty result the first record is a blank one and its field reads
  // as 0, which is what an xBase engine gives for an empty table.
  if (result.RowCount() == 0) return 0;
  return result.AsInteger(0, "sys_type");
}

bool UpdateTableExists(const SharedState& state) {
  return !FindTableFile(PosTableFolder(state), kUpdateTable).empty();
}

DbfTable OpenUpdateTable(const SharedState& state) {
  const std::string folder = PosTableFolder(state);
  const std::string path = FindTableFile(folder, kUpdateTable);
  if (path.empty()) {
    throw QxError(std::string("Table ") + kUpdateTable + " not found in " +
                  (folder.empty() ? std::string(".") : folder));
  }
  return DbfTable::Open(path, kUpdateTable);
}

std::int32_t CountUpdateRecords(const SharedState& state) {
  // Opened, counted, and closed again as the temporary goes.
  return OpenUpdateTable(state).RecordCount();
}

}  // namespace qx
