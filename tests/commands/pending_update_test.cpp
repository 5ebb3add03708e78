/*
 * Tests the rule that refuses a download while update.dbf in the POS folder still holds records.
 * The POS folder comes from the path of vintaro.exe. The window subclass checks, at the moment the
 * refusal is shown, whether the table is open in this process. Afterwards the test checks that it
 * has been closed. A file that is not a table raises QxError from both functions and shows
 * nothing.
 */
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <optional>
#include <string>

#include "commands/patch_rules.h"
#include "platform/qx_error.h"
#include "support/recording_window.h"
#include "support/temp_dir.h"
#include "support/test_drive.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

const std::string kPendingText =
    "I can not download any update because you have not completed the previous update. Please "
    "start Vintaro POS, after that update is complete you can try again.";

// Whether this process holds the file `path` open.
bool HoldsOpen(const fs::path& path) {
  std::error_code ec;
  // A missing file counts as not held; fs::canonical below would throw on it.
  if (!fs::exists(path, ec)) return false;
#ifdef _WIN32
  // Opening it without sharing fails while any handle to it is open.
  const HANDLE h = CreateFileW(path.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  // An error other than a sharing violation is read as not held.
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(h);
  return false;
#else
  // Each link in /proc/self/fd points to a resolved path, so the file is resolved the same way
  // before the two are compared.
  const fs::path file = fs::canonical(path);
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    const fs::path target = fs::read_symlink(fd.path(), ec);
    if (!ec && target == file) return true;
  }
  return false;
#endif
}

// Notes, while the message is on screen, whether update.dbf is open.
class WatchingWindow : public test::RecordingWindow {
 public:
  void ShowMessagePos(const std::string& text) override {
    // This is taken before the box is recorded, so it shows the state of the table while the
    // message is up.
    table_open_during_message = HoldsOpen(table);
    RecordingWindow::ShowMessagePos(text);
  }
  fs::path table;
  // This stays empty when no ShowMessagePos call is made.
  std::optional<bool> table_open_during_message;
};

struct PendingCase {
  const char* fixture;  // nullptr: no update.dbf
  const char* stored_as;
  bool pending;
};

void PrintTo(const PendingCase& c, std::ostream* os) {
  *os << (c.fixture ? c.fixture : "no table") << " as " << c.stored_as;
}

class PendingUpdateTest : public ::testing::TestWithParam<PendingCase> {};

TEST_P(PendingUpdateTest, StopsOnlyWhenTheTableHoldsRecords) {
  const PendingCase& c = GetParam();
  test::TestDrive drive;
  const fs::path pos = drive.root() / "vintaro";
  fs::create_directories(pos);
  if (c.fixture != nullptr) {
    // Copied under stored_as, so the upper-case row checks that the table is found whatever the
    // case of its name.
    fs::copy_file(std::string(QX_FIXTURE_DIR) + "/patch/" + c.fixture, pos / c.stored_as);
  }
  SharedState shared;
  shared.pos_exe_path = PosPath(drive.Path("vintaro\\vintaro.exe"));
  WatchingWindow window;
  window.table = pos / c.stored_as;

  EXPECT_EQ(PendingUpdateExists(shared), c.pending);
  EXPECT_EQ(PendingUpdateStops(shared, window), c.pending);

  if (c.pending) {
    ASSERT_EQ(window.shown.size(), 1u);
    EXPECT_EQ(window.shown[0].kind, "ShowMessagePos");
    EXPECT_EQ(window.shown[0].text, kPendingText);
    // The table is still open while the refusal is on screen.
    EXPECT_EQ(window.table_open_during_message, true);
  } else {
    EXPECT_TRUE(window.shown.empty());
  }
  // Closed again once the rule returns, whether or not it stopped.
  EXPECT_FALSE(HoldsOpen(window.table));  // closed once the rule is done
  EXPECT_EQ(window.hide_to_tray_calls, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, PendingUpdateTest,
    ::testing::Values(PendingCase{nullptr, "update.dbf", false},
                      PendingCase{"update_none.dbf", "update.dbf", false},
                      PendingCase{"update_one.dbf", "update.dbf", true},
                      PendingCase{"update_one.dbf", "UPDATE.DBF", true},
                      // The header's count includes records marked deleted.
                      PendingCase{"update_deleted.dbf", "update.dbf", true}));

TEST(PendingUpdateTest, UnreadableTableRaises) {
  test::TestDrive drive;
  fs::create_directories(drive.root() / "vintaro");
  test::WriteFile((drive.root() / "vintaro" / "update.dbf").string(), "not a table");
  SharedState shared;
  shared.pos_exe_path = PosPath(drive.Path("vintaro\\vintaro.exe"));
  test::RecordingWindow window;
  // Both functions throw on the bad header instead of reading it as an empty table.
  EXPECT_THROW(PendingUpdateExists(shared), QxError);
  EXPECT_THROW(PendingUpdateStops(shared, window), QxError);
  EXPECT_TRUE(window.shown.empty());
}

}  // namespace
}  // namespace qx
