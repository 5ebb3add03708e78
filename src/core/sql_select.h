#pragma once
// The one kind of statement the POS tables are read with:
//   select <fields> from <table>
// keywords in any letter case, <fields> either * or a comma list of field
// names, <table> with or without ".dbf", an optional closing ';'.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/dbf_table.h"

namespace qx {

struct SelectStatement {
  bool all_fields = false;          // select *
  std::vector<std::string> fields;  // as written, when not all_fields
  std::string table;                // as written, e.g. config or update.dbf
};

// Raises "Unsupported statement: <text>" for anything else.
SelectStatement ParseSelect(std::string_view text);

// The rows a statement gives: the selected columns of every record that is
// not marked deleted.
class QueryResult {
 public:
  QueryResult(std::string table, std::vector<DbfField> columns, std::vector<DbfRecord> rows);

  const std::string& table() const { return table_; }
  const std::vector<DbfField>& columns() const { return columns_; }
  std::size_t RowCount() const { return rows_.size(); }
  const DbfRecord& Row(std::size_t row) const;

  // The selected column named `column` (any letter case); raises when the
  // statement did not select it.
  const DbfField& Column(std::string_view column) const;
  std::string Text(std::size_t row, std::string_view column) const;
  std::int32_t AsInteger(std::size_t row, std::string_view column) const;

 private:
  std::string table_;
  std::vector<DbfField> columns_;
  std::vector<DbfRecord> rows_;
};

// No limit on the rows a statement gives.
inline constexpr std::size_t kAllRows = static_cast<std::size_t>(-1);

// The statement on a table already open: the first `max_rows` rows. Reads
// only the records up to the last row it gives (and the deleted ones
// before it). Raises when a field is missing ("Table config has no field
// sys_type") or the table cannot be read.
QueryResult Select(const DbfTable& table, const SelectStatement& statement, std::size_t max_rows = kAllRows);

// Parses `statement`, opens its table in `folder` (a host path) and reads
// the first `max_rows` rows of it. Raises when the statement is not
// supported, the table is not in the folder ("Table config not found in
// <folder>"), a field is missing or the table cannot be read.
QueryResult RunSelect(const std::string& folder, std::string_view statement, std::size_t max_rows = kAllRows);

}  // namespace qx
