#include "core/pos_tables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "core/dbf_manifest.h"
#include "core/qx_error.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

namespace fs = std::filesystem;
using test::DbfFixture;
using test::LoadDbfManifest;

#ifndef _WIN32
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const QxError& e) {
    return e.what();
  }
  return {};
}

// A Wine prefix whose drive c: holds the POS folder "Vintaro", so that the
// settings' c:\vintaro\vintaro.exe reaches it through the drive map.
class PosTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(pos_dir());
    fs::create_directories(prefix_.path() / "dosdevices");
    fs::create_directory_symlink("../drive_c", prefix_.path() / "dosdevices" / "c:");
    if (const char* old = std::getenv("WINEPREFIX")) {
      old_ = old;
      had_old_ = true;
    }
    setenv("WINEPREFIX", prefix_.path().c_str(), 1);
    state_.pos_exe_path = "c:\\vintaro\\vintaro.exe";
  }
  void TearDown() override {
    if (had_old_) setenv("WINEPREFIX", old_.c_str(), 1); else unsetenv("WINEPREFIX");
  }

  fs::path pos_dir() const { return prefix_.path() / "drive_c" / "Vintaro"; }

  // The POS folder holds exactly the tables of one fixture folder.
  void UsePosFolder(const std::string& rel) {
    fs::remove_all(pos_dir());
    fs::create_directories(pos_dir());
    for (const auto& e : fs::directory_iterator(DbfFixture(rel))) {
      fs::copy_file(e.path(), pos_dir() / e.path().filename());
    }
  }

  test::TempDir prefix_;
  std::string old_;
  bool had_old_ = false;
  SharedState state_;
};

TEST_F(PosTablesTest, ReadsSysTypeAndCountsUpdateRecordsInEveryPosFolder) {
  const auto& folders = LoadDbfManifest().pos;
  ASSERT_FALSE(folders.empty());
  const std::string host_folder = PosTableFolder(state_);
  EXPECT_EQ(host_folder, (prefix_.path() / "dosdevices" / "c:" / "Vintaro").string() + "/");
  for (const auto& f : folders) {
    SCOPED_TRACE(f.folder);
    UsePosFolder(f.folder);
    if (f.sys_type) {
      EXPECT_EQ(ReadSysType(state_), *f.sys_type);
    } else {
      // Which error, is the business of the test below.
      EXPECT_EQ(ErrorOf([&] { ReadSysType(state_); }).rfind("Table config", 0), 0u);
    }
    EXPECT_EQ(UpdateTableExists(state_), f.update_count.has_value());
    if (f.update_count) {
      EXPECT_EQ(CountUpdateRecords(state_), *f.update_count);
      EXPECT_EQ(OpenUpdateTable(state_).RecordCount(), *f.update_count);
    } else {
      EXPECT_EQ(ErrorOf([&] { CountUpdateRecords(state_); }), "Table update.dbf not found in " + host_folder);
    }
  }
}

TEST_F(PosTablesTest, EmptyUpdateTableCountsZeroAndOneRecordCountsOne) {
  // The two cases the patch command turns on: present but empty lets it go
  // on, one stored record stops it.
  UsePosFolder("pos/n_type");
  ASSERT_TRUE(UpdateTableExists(state_));
  EXPECT_EQ(CountUpdateRecords(state_), 0);
  UsePosFolder("pos/c_type");
  EXPECT_EQ(CountUpdateRecords(state_), 1);
  // Deleted records are still stored, so they still count.
  UsePosFolder("pos/deleted_first");
  const auto* m = LoadDbfManifest().Table("pos/deleted_first/update.dbf");
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->records[0].deleted);
  EXPECT_EQ(CountUpdateRecords(state_), m->count);
}

// A real table grown to `count` records: its header, `deleted` copies of
// its first record marked deleted, then its own records, and the rest of
// the file a hole that takes no disk space and reads as zero bytes (records
// that are not marked deleted).
void GrowTable(const fs::path& table, std::uint32_t count, std::size_t deleted) {
  std::string bytes = test::ReadFile(table.string());
  const auto le16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
  };
  const std::size_t header = le16(8);
  const std::size_t record = le16(10);
  std::string grown = bytes.substr(0, header);
  for (int i = 0; i < 4; ++i) grown[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
  std::string first_deleted = bytes.substr(header, record);
  first_deleted[0] = '*';
  grown.reserve(header + (deleted + 2) * record);
  for (std::size_t i = 0; i < deleted; ++i) grown += first_deleted;
  grown += bytes.substr(header, bytes.size() - header);
  test::WriteFile(table.string(), grown);
  fs::resize_file(table, header + std::uint64_t{count} * record);
}

// Tables of billions of records (a POS that filled its tables, or a
// damaged header): the system type is read from the first record the
// statement needs, and the count of update.dbf from its header, without
// reading the rest.
TEST_F(PosTablesTest, HugeTablesAreReadOnlyAsFarAsNeeded) {
  constexpr std::uint32_t kCount = 2147483647;  // the largest count a table may give
  UsePosFolder("pos/c_type");
  const auto* c_type = LoadDbfManifest().Table("pos/c_type/config.dbf");
  ASSERT_NE(c_type, nullptr);
  GrowTable(pos_dir() / "config.dbf", kCount, 0);
  GrowTable(pos_dir() / "update.dbf", kCount, 0);
  EXPECT_EQ(ReadSysType(state_), c_type->records[0].values[0].integer);
  EXPECT_EQ(CountUpdateRecords(state_), static_cast<std::int32_t>(kCount));

  // Deleted records before the first live one are skipped, however many.
  UsePosFolder("pos/deleted_first");
  const auto* deleted_first = LoadDbfManifest().Table("pos/deleted_first/config.dbf");
  ASSERT_NE(deleted_first, nullptr);
  ASSERT_TRUE(deleted_first->records[0].deleted);
  ASSERT_NE(deleted_first->records[0].values[0].integer, deleted_first->records[1].values[0].integer);
  GrowTable(pos_dir() / "config.dbf", kCount, 300000);
  EXPECT_EQ(ReadSysType(state_), deleted_first->records[1].values[0].integer);
}

TEST_F(PosTablesTest, TheFolderIsTakenFromPosExePathAtEachCall) {
  UsePosFolder("pos/n_type");
  const fs::path other = prefix_.path() / "drive_c" / "Shop";
  fs::create_directories(other);
  fs::copy_file(DbfFixture("pos/i_type/config.dbf"), other / "config.dbf");
  const auto* n_type = LoadDbfManifest().Table("pos/n_type/config.dbf");
  const auto* i_type = LoadDbfManifest().Table("pos/i_type/config.dbf");
  ASSERT_TRUE(n_type && i_type);
  ASSERT_NE(n_type->records[0].values[1].integer, i_type->records[0].values[0].integer);

  EXPECT_EQ(ReadSysType(state_), n_type->records[0].values[1].integer);
  state_.pos_exe_path = "C:\\SHOP\\VINTARO.EXE";
  EXPECT_EQ(ReadSysType(state_), i_type->records[0].values[0].integer);
  // A POSIX path is used as it stands, without the prefix.
  state_.pos_exe_path = (pos_dir() / "vintaro.exe").string();
  EXPECT_EQ(ReadSysType(state_), n_type->records[0].values[1].integer);
}

TEST_F(PosTablesTest, BrokenTablesRaiseWithTheTableName) {
  UsePosFolder("pos/n_type");
  fs::copy_file(DbfFixture("broken/truncated.dbf"), pos_dir() / "update.dbf",
                fs::copy_options::overwrite_existing);
  fs::copy_file(DbfFixture("broken/not_dbase.dbf"), pos_dir() / "config.dbf",
                fs::copy_options::overwrite_existing);
  EXPECT_EQ(ErrorOf([&] { CountUpdateRecords(state_); }), "Table update.dbf: the file is truncated");
  EXPECT_EQ(ErrorOf([&] { ReadSysType(state_); }), "Table config: the file is not a dBase table");

  UsePosFolder("pos/no_config");
  EXPECT_EQ(ErrorOf([&] { ReadSysType(state_); }), "Table config not found in " + PosTableFolder(state_));
  UsePosFolder("pos/no_field");
  EXPECT_EQ(ErrorOf([&] { ReadSysType(state_); }), "Table config has no field sys_type");
  UsePosFolder("pos/text_type");
  EXPECT_EQ(ErrorOf([&] { ReadSysType(state_); }),
            "Table config: field SYS_TYPE holds \"party\", which is not a number");
  UsePosFolder("pos/logical_type");
  EXPECT_EQ(ErrorOf([&] { ReadSysType(state_); }),
            "Table config: field SYS_TYPE of type L cannot be read as an integer");
}

TEST_F(PosTablesTest, TheUpdateTableStaysOpenWhileTheCallerHoldsIt) {
  UsePosFolder("pos/i_type");
  const auto* m = LoadDbfManifest().Table("pos/i_type/update.dbf");
  ASSERT_NE(m, nullptr);
  DbfTable held = OpenUpdateTable(state_);
  // Removing the directory entry does not take the open table away.
  fs::remove(pos_dir() / "update.dbf");
  EXPECT_FALSE(UpdateTableExists(state_));
  EXPECT_EQ(held.RecordCount(), m->count);
  EXPECT_EQ(held.ReadRecord(m->count - 1).Text("file"), m->records.back().values[0].text);
}
#endif

}  // namespace
}  // namespace qx
