/*
 * Checks DbfTable against a third-party reader's manifest, opening every fixture both from its
 * path and from its bytes, and requiring the two entry points to agree. Broken fixtures, missing
 * files, directories, unknown fields and out-of-range records must each raise one exact message
 * that starts with the table's given name. Further cases check that records outlive their table,
 * that moves keep a single open descriptor, and that a file cut short after opening is reported at
 * read time.
 */
#include "core/dbf_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <functional>
#include <set>
#include <string>

#include "core/dbf_manifest.h"
#include "platform/qx_error.h"
#include "support/error_of.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

using test::DbfFixture;
using test::ErrorOf;
using test::LoadDbfManifest;

// Compares header facts first, then each field descriptor in order, then each record's deleted
// flag and every listed value, read both as text and as an integer.
void ExpectSameAsManifest(const DbfTable& t, const test::ManifestTable& m) {
  EXPECT_EQ(t.version(), m.version);
  EXPECT_EQ(t.RecordCount(), m.count);
  EXPECT_EQ(t.header_length(), m.header_length);
  EXPECT_EQ(t.record_length(), m.record_length);
  ASSERT_EQ(t.fields().size(), m.fields.size());
  for (std::size_t i = 0; i < m.fields.size(); ++i) {
    EXPECT_EQ(t.fields()[i].name, m.fields[i].name);
    EXPECT_EQ(t.fields()[i].type, m.fields[i].type);
    EXPECT_EQ(t.fields()[i].length, m.fields[i].length);
    EXPECT_EQ(t.fields()[i].decimals, m.fields[i].decimals);
  }
  // Stops here if the manifest lists a different number of records than its count, so the loop
  // below never indexes past m.records.
  ASSERT_EQ(m.records.size(), static_cast<std::size_t>(m.count));
  for (std::int32_t r = 0; r < m.count; ++r) {
    SCOPED_TRACE("record " + std::to_string(r));
    const DbfRecord rec = t.ReadRecord(r);
    const auto& expected = m.records[static_cast<std::size_t>(r)];
    EXPECT_EQ(rec.deleted(), expected.deleted);
    for (const auto& v : expected.values) {
      SCOPED_TRACE(v.field);
      // Fields are looked up in lower case: names match without regard to case.
      std::string lower = v.field;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_EQ(rec.Text(lower), v.text);
      if (v.integer) {
        EXPECT_EQ(rec.AsInteger(lower), *v.integer);
      } else {
        const std::string error = ErrorOf([&] { rec.AsInteger(lower); });
        EXPECT_EQ(error.rfind("Table " + m.file + ": field " + v.field, 0), 0u) << error;
      }
    }
  }
}

TEST(DbfTableTest, ReadsEveryWrittenTableAsTheWritersOwnReaderDoes) {
  const auto& manifest = LoadDbfManifest();
  std::set<int> versions;
  for (const auto& m : manifest.tables) {
    SCOPED_TRACE(m.file);
    versions.insert(m.version);
    // The table's given name is its file path, so the expected error prefixes above use m.file.
    ExpectSameAsManifest(DbfTable::Open(DbfFixture(m.file), m.file), m);
    ExpectSameAsManifest(DbfTable::FromBytes(test::ReadFile(DbfFixture(m.file)), m.file), m);
  }
  // dBase III, dBase IV, FoxPro 2 with memo, Visual FoxPro.
  EXPECT_EQ(versions, (std::set<int>{0x03, 0x04, 0x30, 0xF5}));
}

TEST(DbfTableTest, BrokenTablesRaiseAClearErrorNamingTheTable) {
  struct Case {
    const char* file;
    const char* error;
  };
  const Case cases[] = {
      {"broken/truncated.dbf", "the file is truncated"},
      {"broken/truncated_header.dbf", "the file is truncated"},
      {"broken/descriptors_cut.dbf", "the field descriptors have no terminator"},
      {"broken/empty_file.dbf", "the file is empty"},
      {"broken/header_length_small.dbf", "the header length 192 is too small for its 6 field descriptors"},
      {"broken/header_length_past_end.dbf", "the file is truncated"},
      {"broken/no_terminator.dbf", "the field descriptors have no terminator"},
      {"broken/record_length_zero.dbf", "the record length is 0"},
      {"broken/record_length_wrong.dbf", "the record length 56 does not match its fields (53 bytes with the deletion flag)"},
      {"broken/count_absurd.dbf", "the file is truncated"},
      {"broken/count_one_more.dbf", "the file is truncated"},
      {"broken/no_fields.dbf", "the header lists no fields"},
      {"broken/field_length_zero.dbf", "field NAME has length 0"},
      {"broken/not_dbase.dbf", "the file is not a dBase table"},
      {"broken/vfp_no_backlink.dbf", "the header length 225 is too small for its 6 field descriptors and backlink area"},
      {"broken/vfp_field_outside.dbf", "field NAME lies outside the record"},
      {"broken/vfp_int_two_bytes.dbf", "field SYS_TYPE of type I is 2 bytes long, not 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Every case opens the table under the name "config", so each message carries that prefix.
    const std::string want = std::string("Table config: ") + c.error;
    EXPECT_EQ(ErrorOf([&] { DbfTable::Open(DbfFixture(c.file), "config"); }), want);
    EXPECT_EQ(ErrorOf([&] { DbfTable::FromBytes(test::ReadFile(DbfFixture(c.file)), "config"); }), want);
  }
}

TEST(DbfTableTest, MissingFileDirectoryFieldAndRecordAreErrorsNamingTheTable) {
  test::TempDir dir;
  EXPECT_EQ(ErrorOf([&] { DbfTable::Open(dir.file("update.dbf"), "update.dbf"); }),
            "Table update.dbf: the file " + dir.file("update.dbf") + " does not exist");
  // A directory with a table's file name must be refused as not a file.
  std::filesystem::create_directory(dir.path() / "config.dbf");
  EXPECT_EQ(ErrorOf([&] { DbfTable::Open(dir.file("config.dbf"), "config"); }),
            "Table config: " + dir.file("config.dbf") + " is not a file");

  const DbfTable t = DbfTable::Open(DbfFixture("tables/db3_types.dbf"), "config");
  EXPECT_EQ(t.Field("Sys_Type").name, "SYS_TYPE");
  // Lookup ignores case but needs the whole name, so "sys_typ" finds nothing and gives -1.
  EXPECT_EQ(t.FieldIndex("ratio"), 3);
  EXPECT_EQ(t.FieldIndex("sys_typ"), -1);
  EXPECT_EQ(ErrorOf([&] { t.Field("store"); }), "Table config has no field store");
  EXPECT_EQ(ErrorOf([&] { t.ReadRecord(0).Text("store"); }), "Table config has no field store");
  // RecordCount is one past the last valid index, so reading it must fail just as -1 does.
  EXPECT_EQ(ErrorOf([&] { t.ReadRecord(t.RecordCount()); }),
            "Table config: record " + std::to_string(t.RecordCount()) + " does not exist");
  EXPECT_EQ(ErrorOf([&] { t.ReadRecord(-1); }), "Table config: record -1 does not exist");
}

TEST(DbfTableTest, RecordsOutliveTheirTableAndAMovedTableStillReads) {
  const auto* m = LoadDbfManifest().Table("tables/vfp_types.dbf");
  ASSERT_NE(m, nullptr);
  std::optional<DbfRecord> kept;
  {
    DbfTable first = DbfTable::Open(DbfFixture(m->file), "config");
    DbfTable other = DbfTable::Open(DbfFixture("tables/empty.dbf"), "empty");
    // Move assignment replaces the empty table, and the name moves along with the data.
    other = std::move(first);
    EXPECT_EQ(other.name(), "config");
    kept = other.ReadRecord(m->count - 1);
  }
  // The record is read after both tables are destroyed. The manifest lists the name field second
  // among the record's values.
  EXPECT_EQ(kept->Text("name"), m->records.back().values[1].text);
}

#ifdef __linux__
// How many of this process's descriptors refer to `path`.
int OpenDescriptorsOf(const std::string& path) {
  namespace fs = std::filesystem;
  // Links in /proc/self/fd point at resolved absolute paths, so the fixture path is canonicalised
  // before comparing. Entries that fail to read are skipped.
  const fs::path target = fs::canonical(path);
  int n = 0;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const fs::path p = fs::read_symlink(e.path(), ec);
    if (!ec && p == target) ++n;
  }
  return n;
}

TEST(DbfTableTest, KeepsTheFileOpenUntilDestroyedAcrossMoves) {
  const std::string path = DbfFixture("pos/i_type/update.dbf");
  // One descriptor while open, still one after the move, and none after b's destruction, so a move
  // neither duplicates nor leaks it.
  ASSERT_EQ(OpenDescriptorsOf(path), 0);
  {
    DbfTable a = DbfTable::Open(path, "update.dbf");
    EXPECT_EQ(OpenDescriptorsOf(path), 1);
    DbfTable b = std::move(a);
    EXPECT_EQ(OpenDescriptorsOf(path), 1);
    EXPECT_FALSE(b.ReadRecord(0).deleted());
  }
  EXPECT_EQ(OpenDescriptorsOf(path), 0);
}
#endif

TEST(DbfTableTest, AFileCutShortAfterOpeningIsReportedNotReadPast) {
  test::TempDir dir;
  const std::string path = dir.file("update.dbf");
  const std::string bytes = test::ReadFile(DbfFixture("tables/db3_types.dbf"));
  test::WriteFile(path, bytes);
  const DbfTable t = DbfTable::Open(path, "update.dbf");
  // Cuts the file to the header plus exactly one record after opening. Record 0 still reads, while
  // record 1 must report truncation instead of reading past the end.
  std::filesystem::resize_file(path, t.header_length() + t.record_length());
  EXPECT_FALSE(t.ReadRecord(0).Text("name").empty());
  EXPECT_EQ(ErrorOf([&] { t.ReadRecord(1); }), "Table update.dbf: the file is truncated");
}

}  // namespace
}  // namespace qx
