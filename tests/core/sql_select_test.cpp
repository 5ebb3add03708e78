/*
 * Tests the single statement the query code accepts, select with a field list or * from one table.
 * ParseSelect turns the text into a SelectStatement (all_fields, fields, table) or raises
 * "Unsupported statement: ...". RunSelect locates the table in a folder through FindTableFile,
 * opens it and, like Select on a table already in memory, gives a QueryResult with the chosen
 * columns of each record not marked deleted, cut to an optional row limit. Missing tables, missing
 * fields and broken files raise QxError with the table name as the statement spelled it.
 */
#include "core/sql_select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/dbf_manifest.h"
#include "core/qx_error.h"
#include "core/table_file.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

namespace fs = std::filesystem;
using test::DbfFixture;
using test::LoadDbfManifest;

// Gives the message of a QxError thrown by f, or an empty string when f returns; any other
// exception passes through.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const QxError& e) {
    return e.what();
  }
  return {};
}

TEST(ParseSelectTest, AcceptsTheSelectStatementInItsSpellings) {
  struct Case {
    const char* text;
    bool all;
    std::vector<std::string> fields;
    const char* table;
  };
  // Keywords match in any case while names keep their spelling; any whitespace, tab, LF or CR LF
  // separates words, "*" needs none around it, and one trailing semicolon and a .dbf suffix are
  // accepted.
  const Case cases[] = {
      {"select sys_type from config", false, {"sys_type"}, "config"},
      {"SELECT SYS_TYPE FROM CONFIG", false, {"SYS_TYPE"}, "CONFIG"},
      {"  Select * From update.dbf ; ", true, {}, "update.dbf"},
      {"select a,b , _c9 from T.DBF;", false, {"a", "b", "_c9"}, "T.DBF"},
      // The statement text is a list of lines; a line ends with CR LF.
      {"select sys_type from config\r\n", false, {"sys_type"}, "config"},
      {"select\tsys_type\nfrom\tconfig", false, {"sys_type"}, "config"},
      {"select*from config", true, {}, "config"},
      {"select sys_type from config;", false, {"sys_type"}, "config"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const SelectStatement st = ParseSelect(c.text);
    EXPECT_EQ(st.all_fields, c.all);
    EXPECT_EQ(st.fields, c.fields);
    EXPECT_EQ(st.table, c.table);
  }
}

TEST(ParseSelectTest, AnythingElseIsAnUnsupportedStatement) {
  // Each of these strays from the one accepted shape: clauses, empty or repeated list items,
  // quoted or digit-led names, mixing * with fields, other extensions, paths, keywords as names or
  // a control character.
  const char* cases[] = {
      "",
      "   ",
      "select",
      "select sys_type",
      "select from config",
      "select * from",
      "select sys_type config",
      "delete from config",
      "update config set sys_type = 2",
      "select sys_type from config where sys_type = 2",
      "select sys_type from config;;",
      "select sys_type from config; select * from update",
      "select a,,b from t",
      "select a, from t",
      "select ,a from t",
      "select a b from t",
      "select sys_type, * from config",
      "select * , sys_type from config",
      "select \"sys_type\" from config",
      "select 2sys from config",
      "select * from config.txt",
      "select * from config.dbf.dbf",
      "select * from config .dbf",
      "select * from config.dbfx",
      "select * from ../config",
      "select * from c:\\vintaro\\config",
      "select * from from",
      "select select from config",
      "select * from config, update",
      "selectsys_type from config",
      "select sys_type fromconfig",
      "select sys_type from config\x01",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    const std::string error = ErrorOf([&] { ParseSelect(text); });
    EXPECT_EQ(error.rfind("Unsupported statement: ", 0), 0u) << error;
  }
  // The error shows the statement, bounded for a long one.
  EXPECT_EQ(ErrorOf([] { ParseSelect(" drop table config "); }), "Unsupported statement: drop table config");
  // 5012 characters in all; the message keeps the first 200 and adds "...".
  const std::string long_text = "select " + std::string(5000, 'x') + " from";
  const std::string error = ErrorOf([&] { ParseSelect(long_text); });
  EXPECT_EQ(error, "Unsupported statement: " + long_text.substr(0, 200) + "...");
}

TEST(RunSelectTest, GivesTheSelectedColumnsOfEveryRecordNotDeleted) {
  const auto* m = LoadDbfManifest().Table("tables/db3_types.dbf");
  ASSERT_NE(m, nullptr);
  std::vector<const test::ManifestRecord*> live;
  for (const auto& r : m->records) {
    if (!r.deleted) live.push_back(&r);
  }
  // Without a deleted record the row count check below could not tell skipping from reading all.
  ASSERT_LT(live.size(), m->records.size());  // the table has a deleted record to skip

  const std::string folder = DbfFixture("tables");
  const QueryResult two = RunSelect(folder, "select sys_type, Name from db3_types");
  EXPECT_EQ(two.table(), "db3_types");
  ASSERT_EQ(two.columns().size(), 2u);
  // Column names come back in upper case as stored, while Text and AsInteger look them up in any
  // case.
  EXPECT_EQ(two.columns()[0].name, "SYS_TYPE");
  EXPECT_EQ(two.columns()[1].name, "NAME");
  ASSERT_EQ(two.RowCount(), live.size());
  for (std::size_t i = 0; i < live.size(); ++i) {
    EXPECT_EQ(two.Text(i, "sys_type"), live[i]->values[0].text);
    EXPECT_EQ(two.AsInteger(i, "SYS_TYPE"), live[i]->values[0].integer.value());
    EXPECT_EQ(two.Text(i, "name"), live[i]->values[1].text);
  }
  // A column the statement did not select is not in the result.
  EXPECT_EQ(ErrorOf([&] { two.Text(0, "rate"); }), "Query on db3_types has no field rate");
  EXPECT_EQ(ErrorOf([&] { two.Row(live.size()); }),
            "Query on db3_types: row " + std::to_string(live.size()) + " does not exist");

  // Keyword, table name and the .dbf suffix all match without regard to case.
  const QueryResult all = RunSelect(folder, "SELECT * FROM DB3_TYPES.DBF");
  EXPECT_EQ(all.columns().size(), m->fields.size());
  EXPECT_EQ(all.RowCount(), live.size());
  EXPECT_EQ(all.Text(live.size() - 1, "ratio"), live.back()->values[3].text);
}

// A limit gives the first rows of the whole result, whatever the deleted
// records between them; the same statement on a table in memory gives the
// same rows.
TEST(RunSelectTest, ALimitGivesTheFirstRowsOfTheWholeResult) {
  const std::string folder = DbfFixture("tables");
  // The empty table gives zero rows for every limit.
  for (const char* table : {"db3_types", "vfp_types", "empty"}) {
    SCOPED_TRACE(table);
    const std::string statement = std::string("select * from ") + table;
    const QueryResult whole = RunSelect(folder, statement);
    const DbfTable in_memory =
        DbfTable::FromBytes(test::ReadFile(FindTableFile(folder, table)), table);
    // Expected rows are min(limit, whole count): a limit of 2 on a table with one live row gives
    // 1, and a limit of 0 gives none.
    for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{2}, kAllRows}) {
      SCOPED_TRACE(limit);
      const std::size_t expected = std::min(limit, whole.RowCount());
      // The same checks run on the disk path and on the parsed statement applied to the table in
      // memory, so both must agree row for row.
      for (const QueryResult& part : {RunSelect(folder, statement, limit),
                                      Select(in_memory, ParseSelect(statement), limit)}) {
        ASSERT_EQ(part.RowCount(), expected);
        for (std::size_t row = 0; row < expected; ++row) {
          EXPECT_FALSE(part.Row(row).deleted());
          for (const auto& column : whole.columns()) {
            EXPECT_EQ(part.Text(row, column.name), whole.Text(row, column.name)) << column.name;
          }
        }
      }
    }
  }
}

TEST(RunSelectTest, FindsTheTableFileWithoutRegardToCaseAndExtension) {
  test::TempDir dir;
  for (const char* name : {"CONFIG.DBF", "UPDATE.DBF"}) {
    fs::copy_file(DbfFixture(std::string("pos/upper/") + name), dir.path() / name);
  }
  // The folder ends with a separator, so the expected result is plain concatenation of folder and
  // file name.
  const std::string folder = dir.dir_with_sep();
  EXPECT_EQ(FindTableFile(folder, "config"), folder + "CONFIG.DBF");
  EXPECT_EQ(FindTableFile(folder, "Update.Dbf"), folder + "UPDATE.DBF");
  EXPECT_EQ(FindTableFile(folder, "update.dbf"), folder + "UPDATE.DBF");
  EXPECT_EQ(FindTableFile(folder, "missing"), "");
  EXPECT_EQ(FindTableFile(folder, ""), "");
  // A name that leaves the folder through ".." is refused even though here it leads back to the
  // same folder.
  EXPECT_EQ(FindTableFile(folder, "../" + dir.path().filename().string() + "/config.dbf"), "");
  EXPECT_EQ(FindTableFile(dir.file("nowhere"), "config"), "");

  // A file named without the extension is taken when there is no .dbf one.
  fs::copy_file(DbfFixture("pos/n_type/config.dbf"), dir.path() / "store");
  // The extensionless file is taken only because no store.dbf exists.
  EXPECT_EQ(FindTableFile(folder, "store"), folder + "store");
#ifndef _WIN32
  // Where the file system tells letter cases apart, the exact spelling wins.
  fs::copy_file(DbfFixture("pos/n_type/config.dbf"), dir.path() / "config.dbf");
  // With config.dbf and CONFIG.DBF both present, the spelling that matches exactly is chosen.
  EXPECT_EQ(FindTableFile(folder, "config"), folder + "config.dbf");
  fs::copy_file(DbfFixture("pos/n_type/config.dbf"), dir.path() / "Config.DBF");
  EXPECT_EQ(FindTableFile(folder, "CONFIG"), folder + "CONFIG.DBF");
  EXPECT_EQ(FindTableFile(folder, "config.Dbf"), folder + "CONFIG.DBF");
#endif

  // RunSelect uses the same lookup, so the upper case file serves the lower case name.
  EXPECT_EQ(RunSelect(folder, "select sys_type from CONFIG").RowCount(), 1u);
}

TEST(RunSelectTest, MissingTableMissingFieldAndBrokenTableAreClearErrors) {
  test::TempDir dir;
  const std::string folder = dir.dir_with_sep();
  // The error shows the folder exactly as passed in, separator included.
  EXPECT_EQ(ErrorOf([&] { RunSelect(folder, "select sys_type from config"); }),
            "Table config not found in " + folder);
  // A folder named like the table is not the table.
  fs::create_directory(dir.path() / "config.dbf");
  EXPECT_EQ(ErrorOf([&] { RunSelect(folder, "select sys_type from config"); }),
            "Table config not found in " + folder);

  EXPECT_EQ(ErrorOf([&] { RunSelect(DbfFixture("pos/no_field"), "select sys_type from config"); }),
            "Table config has no field sys_type");
  // Even an empty table reports the field it lacks.
  EXPECT_EQ(ErrorOf([&] { RunSelect(DbfFixture("tables"), "select sys_type, store from empty"); }),
            "Table empty has no field store");

  test::TempDir broken;
  // The broken file is still found under a different case, and the error names the table as the
  // statement spelled it.
  fs::copy_file(DbfFixture("broken/truncated.dbf"), broken.path() / "Config.dbf");
  EXPECT_EQ(ErrorOf([&] { RunSelect(broken.dir_with_sep(), "select sys_type from config"); }),
            "Table config: the file is truncated");
  // The misspelled keyword is reported rather than the broken file, so the statement is parsed
  // before any table is opened.
  EXPECT_EQ(ErrorOf([&] { RunSelect(broken.dir_with_sep(), "select sys_type form config"); }),
            "Unsupported statement: select sys_type form config");
}

}  // namespace
}  // namespace qx
