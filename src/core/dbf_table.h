#pragma once
// A read-only dBase table: dBase III/IV, FoxBASE/FoxPro and Visual FoxPro
// headers; C, N, F, I, L and D fields (anything else is given as raw bytes).
// The header and the field descriptors are checked when the table opens, so
// every later read stays inside the record; any failure raises QxError with
// a text that names the table.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

struct DbfField {
  std::string name;          // as stored (up to 10 characters), matched without regard to case
  char type = 'C';           // 'C', 'N', 'F', 'I', 'L', 'D', ...
  std::uint8_t length = 0;   // bytes in the record
  std::uint8_t decimals = 0;
  std::uint32_t offset = 0;  // position in the record; byte 0 is the deletion flag
};

// What every record of a table shares: the table's name for error texts and
// its fields. Records keep it alive, so a record outlives its table.
struct DbfLayout {
  std::string table_name;
  std::vector<DbfField> fields;
};

class DbfRecord {
 public:
  DbfRecord(std::shared_ptr<const DbfLayout> layout, std::string bytes);

  // The record carries the deletion mark '*'.
  bool deleted() const;

  const std::vector<DbfField>& fields() const { return layout_->fields; }
  // The field named `name` (any letter case); raises when the table has none.
  const DbfField& Field(std::string_view name) const;

  // The value as text: C right-trimmed; N and F trimmed; I in decimal;
  // L "T", "F" or "" when undecided; D "YYYYMMDD" or "" when blank; any
  // other type the bytes as stored.
  std::string Text(const DbfField& field) const;
  std::string Text(std::string_view name) const { return Text(Field(name)); }

  // The value as an integer: I as stored (32-bit little-endian); N, F and
  // numeric C text rounded to the nearest whole number (halves away from
  // zero); blank is 0. Other types, text that is not a number, and numbers
  // outside the signed 32-bit range raise.
  std::int32_t AsInteger(const DbfField& field) const;
  std::int32_t AsInteger(std::string_view name) const { return AsInteger(Field(name)); }

  // The field's bytes as stored.
  std::string_view Raw(const DbfField& field) const;

 private:
  std::shared_ptr<const DbfLayout> layout_;
  std::string bytes_;  // the whole record, exactly the table's record length
};

class DbfTable {
 public:
  // Opens the file at `path` (UTF-8) and keeps it open until the object is
  // destroyed. `table_name` is how error texts name the table.
  static DbfTable Open(const std::string& path, const std::string& table_name);
  // The same checks and reads on a table held in memory.
  static DbfTable FromBytes(std::string bytes, const std::string& table_name);

  DbfTable(DbfTable&&) noexcept;
  DbfTable& operator=(DbfTable&&) noexcept;
  DbfTable(const DbfTable&) = delete;
  DbfTable& operator=(const DbfTable&) = delete;
  ~DbfTable();

  const std::string& name() const { return layout_->table_name; }
  std::uint8_t version() const { return version_; }
  // The count the header gives; deleted records are counted too.
  std::int32_t RecordCount() const { return record_count_; }
  std::uint16_t header_length() const { return header_length_; }
  std::uint16_t record_length() const { return record_length_; }
  const std::vector<DbfField>& fields() const { return layout_->fields; }
  std::shared_ptr<const DbfLayout> layout() const { return layout_; }

  // Index into fields() of the field named `name` (any letter case), or -1.
  int FieldIndex(std::string_view field_name) const;
  // The field named `field_name`; raises "Table <t> has no field <name>".
  const DbfField& Field(std::string_view field_name) const;

  // Record `index` (0-based) read from the file.
  DbfRecord ReadRecord(std::int32_t index) const;

  // The index of the first record at or after `from` that is not marked
  // deleted, or RecordCount() when there is none. Reads the deletion flags
  // in blocks that grow from one record, so that finding a live record
  // early costs little and a long run of deleted ones few reads.
  std::int32_t NextLiveRecord(std::int32_t from) const;

 private:
  DbfTable() = default;
  void ReadHeader();
  std::string ReadAt(std::uint64_t offset, std::size_t length) const;
  [[noreturn]] void Fail(const std::string& what) const;

  std::shared_ptr<DbfLayout> layout_;
  std::unique_ptr<std::ifstream> file_;  // null for a table held in memory
  std::string memory_;
  std::uint64_t size_ = 0;
  std::uint8_t version_ = 0;
  std::int32_t record_count_ = 0;
  std::uint16_t header_length_ = 0;
  std::uint16_t record_length_ = 0;
};

}  // namespace qx
