/*
 * Reads the fixture generator's manifest.tsv once per process and keeps it as tables, each with
 * its field descriptors and records, plus one entry per POS folder. Each line is a tab-separated
 * row whose first cell names its kind. "table" starts a new table, "field" and "value" rows attach
 * to the table read last, and "pos" rows stand alone. Missing values are written as "-" and become
 * nullopt.
 */
#pragma once
// The facts the fixture generator read back from its dBase tables with the
// dbf module (tests/fixtures/dbf/make_dbf_fixtures.py, manifest.tsv), so the
// tests compare against a third-party reader instead of values of their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace qx::test {

// Paths are relative to the dbf folder under QX_FIXTURE_DIR, so "tables/empty.dbf" resolves to
// QX_FIXTURE_DIR/dbf/tables/empty.dbf.
inline std::string DbfFixture(const std::string& rel) { return std::string(QX_FIXTURE_DIR) + "/dbf/" + rel; }

struct ManifestField {
  std::string name;
  char type = 0;
  int length = 0;
  int decimals = 0;
};

struct ManifestValue {
  std::string field;
  std::string text;
  std::optional<std::int32_t> integer;  // nullopt: reading it as an integer fails
};

struct ManifestRecord {
  bool deleted = false;
  std::vector<ManifestValue> values;
};

struct ManifestTable {
  std::string file;
  int version = 0;
  std::int32_t count = 0;
  int header_length = 0;
  int record_length = 0;
  std::vector<ManifestField> fields;
  std::vector<ManifestRecord> records;
};

struct ManifestPos {
  std::string folder;
  std::optional<std::int32_t> sys_type;      // nullopt: the folder gives no sys_type
  std::optional<std::int32_t> update_count;  // nullopt: no update.dbf
};

struct DbfManifest {
  std::vector<ManifestTable> tables;
  std::vector<ManifestPos> pos;

  // Linear search that returns the first table with this exact file name, or nullptr. The pointer
  // stays valid as long as the manifest lives, which for LoadDbfManifest's static is the whole
  // process.
  const ManifestTable* Table(const std::string& file) const {
    for (const auto& t : tables) {
      if (t.file == file) return &t;
    }
    return nullptr;
  }
};

inline std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, '\t')) out.push_back(cell);
  // getline gives no cell for a trailing tab, so this adds the empty last cell back: "a\tb\t"
  // yields {"a", "b", ""}, not {"a", "b"}.
  if (!line.empty() && line.back() == '\t') out.emplace_back();
  return out;
}

// A "-" cell means no value. Anything else is parsed as a long long and narrowed to 32 bits, and
// stoll throws on text that is not a number.
inline std::optional<std::int32_t> OptionalInt(const std::string& s) {
  if (s == "-") return std::nullopt;
  return static_cast<std::int32_t>(std::stoll(s));
}

inline const DbfManifest& LoadDbfManifest() {
  // The lambda runs once, on first call; later calls return the same object.
  static const DbfManifest manifest = [] {
    DbfManifest m;
    std::ifstream in(DbfFixture("manifest.tsv"));
    // EXPECT rather than ASSERT, so a missing file only fails the current test and leaves an empty
    // manifest.
    EXPECT_TRUE(in.is_open()) << "fixture manifest missing";
    std::string line;
    while (std::getline(in, line)) {
      const auto c = SplitTabs(line);
      if (c.at(0) == "table") {
        m.tables.push_back({c.at(1), std::stoi(c.at(2)), std::stoi(c.at(3)), std::stoi(c.at(4)),
                            std::stoi(c.at(5)), {}, {}});
      } else if (c.at(0) == "field") {
        m.tables.back().fields.push_back({c.at(2), c.at(3).at(0), std::stoi(c.at(4)), std::stoi(c.at(5))});
      } else if (c.at(0) == "value") {
        auto& records = m.tables.back().records;
        // The record index comes from the row itself. The vector grows to fit, so value rows may
        // come in any record order, and skipped indices stay default records that are not deleted
        // and have no values.
        const auto index = static_cast<std::size_t>(std::stoi(c.at(2)));
        if (records.size() <= index) records.resize(index + 1);
        // Every value row of a record repeats its deleted flag, and the last row read wins.
        records[index].deleted = c.at(3) == "1";
        records[index].values.push_back({c.at(4), c.at(5), OptionalInt(c.at(6))});
      } else if (c.at(0) == "pos") {
        m.pos.push_back({c.at(1), OptionalInt(c.at(2)), OptionalInt(c.at(3))});
      }
    }
    return m;
  }();
  return manifest;
}

}  // namespace qx::test
