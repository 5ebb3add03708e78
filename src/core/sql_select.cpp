/*
 * Parses the one statement form the POS tables are read with and runs it against an opened dBase
 * table. ParseSelect drives a small Scanner over the text: keyword, star or field list, keyword,
 * table name and optional extension. It raises through Unsupported at the first token out of
 * place. RunSelect finds the table file with FindTableFile, opens it and hands it to Select, which
 * maps field names to columns and gathers the live records into a QueryResult answering lookups by
 * row and case-insensitive column name.
 */
#include "core/sql_select.h"

#include "core/qx_error.h"
#include "core/table_file.h"

namespace qx {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Keeps the two keywords out of the field list and the table slot, so "select from from config"
// and "select a from select" are refused.
bool IsKeyword(std::string_view word) { return SameWord(word, "select") || SameWord(word, "from"); }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

[[noreturn]] void Unsupported(std::string_view text) {
  // Bound what an error box has to show for a hostile statement.
  constexpr std::size_t kShown = 200;
  // substr clamps its count, so a statement shorter than kShown is shown whole, without the blanks
  // at either end.
  std::string shown(Trimmed(text).substr(0, kShown));
  if (Trimmed(text).size() > kShown) shown += "...";
  throw QxError("Unsupported statement: " + shown);
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  void SkipBlanks() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
  }
  // Skipping blanks first lets a statement end with spaces or a line break after the table name or
  // the ';'.
  bool AtEnd() {
    SkipBlanks();
    return pos_ == text_.size();
  }
  // A punctuation character, e.g. '*', ',' or ';'.
  bool Take(char c) {
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // An identifier; empty when none starts here.
  std::string_view Word() {
    SkipBlanks();
    const std::size_t start = pos_;
    if (pos_ < text_.size() && IsIdentStart(text_[pos_])) {
      while (pos_ < text_.size() && IsIdentChar(text_[pos_])) ++pos_;
    }
    return text_.substr(start, pos_ - start);
  }
  // The extension ".dbf" right after a table name, as written; empty when
  // there is none.
  std::string_view DbfExtension() {
    // No blanks are skipped here, so "config .dbf" keeps the table config and then fails at the
    // '.'. The identifier check stops "config.dbfx" from taking the extension. The text is
    // returned as written, so ".DBF" stays upper-case.
    if (pos_ + 4 <= text_.size() && SameWord(text_.substr(pos_, 4), ".dbf") &&
        (pos_ + 4 == text_.size() || !IsIdentChar(text_[pos_ + 4]))) {
      pos_ += 4;
      return text_.substr(pos_ - 4, 4);
    }
    return {};
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

SelectStatement ParseSelect(std::string_view text) {
  Scanner s(text);
  SelectStatement st;
  if (!SameWord(s.Word(), "select")) Unsupported(text);
  // A star rules out a field list: in "select *, a from t" the Word after the star is empty rather
  // than from, so the statement fails.
  if (s.Take('*')) {
    st.all_fields = true;
  } else {
    do {
      const std::string_view field = s.Word();
      if (field.empty() || IsKeyword(field)) Unsupported(text);
      st.fields.emplace_back(field);
    } while (s.Take(','));
  }
  if (!SameWord(s.Word(), "from")) Unsupported(text);
  const std::string_view table = s.Word();
  if (table.empty() || IsKeyword(table)) Unsupported(text);
  st.table = std::string(table);
  // The extension stays part of the name, so FindTableFile looks for that name as its only
  // candidate.
  st.table += std::string(s.DbfExtension());
  s.Take(';');
  // Anything left over, such as a where clause or a second statement after the ';', is refused
  // here.
  if (!s.AtEnd()) Unsupported(text);
  return st;
}

QueryResult::QueryResult(std::string table, std::vector<DbfField> columns, std::vector<DbfRecord> rows)
    : table_(std::move(table)), columns_(std::move(columns)), rows_(std::move(rows)) {}

const DbfRecord& QueryResult::Row(std::size_t row) const {
  if (row >= rows_.size()) {
    throw QxError("Query on " + table_ + ": row " + std::to_string(row) + " does not exist");
  }
  return rows_[row];
}

const DbfField& QueryResult::Column(std::string_view column) const {
  for (const auto& c : columns_) {
    if (SameWord(c.name, column)) return c;
  }
  throw QxError("Query on " + table_ + " has no field " + std::string(column));
}

std::string QueryResult::Text(std::size_t row, std::string_view column) const {
  return Row(row).Text(Column(column));
}

std::int32_t QueryResult::AsInteger(std::size_t row, std::string_view column) const {
  return Row(row).AsInteger(Column(column));
}

QueryResult Select(const DbfTable& table, const SelectStatement& statement, std::size_t max_rows) {
  std::vector<DbfField> columns;
  if (statement.all_fields) {
    columns = table.fields();
  } else {
    // Columns follow the statement's order, and a name given twice is kept twice.
    for (const auto& name : statement.fields) columns.push_back(table.Field(name));
  }
  // Records marked deleted are left out of the result: the POS marks a
  // record deleted to drop it, so it is no longer part of the table's data.
  // The header's record count still includes them (see DbfTable).
  std::vector<DbfRecord> rows;
  // NextLiveRecord moves i past deleted records, and a result equal to RecordCount ends the walk;
  // ++i then steps past the row just read. With max_rows 0 the loop never runs and no record is
  // read.
  for (std::int32_t i = 0; rows.size() < max_rows; ++i) {
    i = table.NextLiveRecord(i);
    if (i == table.RecordCount()) break;
    rows.push_back(table.ReadRecord(i));
  }
  return QueryResult(statement.table, std::move(columns), std::move(rows));
}

QueryResult RunSelect(const std::string& folder, std::string_view statement, std::size_t max_rows) {
  const SelectStatement st = ParseSelect(statement);
  const std::string path = FindTableFile(folder, st.table);
  if (path.empty()) {
    // An empty folder stands for the current one, so the message shows "." instead.
    throw QxError("Table " + st.table + " not found in " + (folder.empty() ? std::string(".") : folder));
  }
  const DbfTable table = DbfTable::Open(path, st.table);
  return Select(table, st, max_rows);
}

}  // namespace qx
