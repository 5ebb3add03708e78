// The first line of the input as a statement, the rest as a dBase table.
// A statement is either refused as unsupported (with a bounded text) or
// parsed into one that reads back the same when written out again; run on
// the table it gives, under any row limit, the first rows of the records
// not marked deleted, in their order, with the fields it names. Any
// failure is a QxError.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/dbf_table.h"
#include "core/qx_error.h"
#include "core/sql_select.h"

namespace {

[[noreturn]] void Violation(const char* what) {
  std::fprintf(stderr, "select_fuzz: %s\n", what);
  std::abort();
}

bool SameName(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(x) == lower(y);
         });
}

std::string Written(const qx::SelectStatement& st) {
  std::string out = "SELECT ";
  if (st.all_fields) out += "*";
  for (std::size_t i = 0; i < st.fields.size(); ++i) out += (i ? ", " : "") + st.fields[i];
  return out + " FROM " + st.table;
}

void CheckRows(const qx::DbfTable& table, const qx::SelectStatement& st) {
  std::vector<std::int32_t> live;
  for (std::int32_t i = 0; i < table.RecordCount(); ++i) {
    if (!table.ReadRecord(i).deleted()) live.push_back(i);
  }
  for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{3}, qx::kAllRows}) {
    const qx::QueryResult result = qx::Select(table, st, limit);
    if (result.RowCount() != std::min(limit, live.size())) Violation("wrong number of rows");
    const std::size_t columns = st.all_fields ? table.fields().size() : st.fields.size();
    if (result.columns().size() != columns) Violation("wrong number of columns");
    for (std::size_t row = 0; row < result.RowCount(); ++row) {
      const qx::DbfRecord record = table.ReadRecord(live[row]);
      for (std::size_t c = 0; c < columns; ++c) {
        const qx::DbfField& column = result.columns()[c];
        if (!st.all_fields && !SameName(column.name, st.fields[c])) Violation("a column other than named");
        if (result.Row(row).Raw(column) != record.Raw(column)) Violation("a row is not its record");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = std::min(input.find('\n'), input.size());
  const std::string_view statement = input.substr(0, line_end);
  const std::string table_bytes(input.substr(std::min(line_end + 1, input.size())));

  qx::SelectStatement st;
  try {
    st = qx::ParseSelect(statement);
  } catch (const qx::QxError& e) {
    const std::string_view text = e.what();
    if (text.rfind("Unsupported statement: ", 0) != 0) Violation("another error than unsupported");
    if (text.size() > 23 + 200 + 3) Violation("an unbounded error text");
    return 0;
  }
  if (st.table.empty()) Violation("no table");
  if (!st.all_fields && st.fields.empty()) Violation("no fields");
  const qx::SelectStatement again = qx::ParseSelect(Written(st));
  if (again.all_fields != st.all_fields || again.fields != st.fields || again.table != st.table) {
    Violation("the statement does not read back the same");
  }

  try {
    const qx::DbfTable table = qx::DbfTable::FromBytes(table_bytes, st.table);
    CheckRows(table, st);
  } catch (const qx::QxError&) {
  }
  return 0;
}
