// What the two entries of the patch command share, row by row for either
// entry against the real FTP server: a rule that stops it (the click after
// the manifest, hiding the window; the right button before any contact with
// the server, leaving it), the weekend code, and a POS that already runs the
// archive's version. The click is set up after a check of a liquor store at
// web version 300, the right button after one of a Party/Smoke store that
// chose "patch295.zip"; each server offers its archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "commands/apply_checked_archive.h"
#include "commands/apply_patch.h"
#include "patch_texts.h"
#include "support/patch_world.h"

namespace qx {
namespace {

namespace fs = std::filesystem;
using test::PatchWorld;

constexpr auto kClick = PatchEntry::Click;
constexpr auto kRight = PatchEntry::RightButton;

using test::kAllOut;
using test::kComplete;
using test::kPatchQuestion;
using test::kPrompt;
using test::kUpdateQuestion;
using test::kWeekend;
using test::kWrongCode;
const std::vector<std::string> kManifest = {"relnote.txt", "patchnote.txt", "version.ini"};

struct EntryCase {
  const char* name;
  PatchEntry entry;
  int sys_type;
  const char* pos;  // the POS executable's fixture
  bool friday;
  std::optional<std::string> code;  // typed into the weekend prompt; nullopt cancels
  // Expected:
  PatchEnd end;
  std::vector<std::string> dialogs;    // "<kind>|<text>"
  int hidden;                          // HideToTray
  std::vector<std::string> retrieved;  // what the server sent
  bool unpacked;
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class PatchEntriesTest : public ::testing::TestWithParam<EntryCase> {
 protected:
  void SetUp() override {
    const EntryCase& c = GetParam();
    if (c.entry == kClick) {
      w.AsForTheClick();
    } else {
      w.AsForTheRightButton();
    }
    w.state.shared.sys_type = c.sys_type;
    w.InstallPos(c.pos);
    w.window.inputs = {c.code};
    w.window.answers = {ModalResult::Yes};
  }

  PatchWorld w;
};

TEST_P(PatchEntriesTest, EndsAsTheRowSays) {
  const EntryCase& c = GetParam();
  const std::string pos_exe = test::ReadFile(w.pos_file("vintaro.exe"));
  const Clock& day = c.friday ? static_cast<const Clock&>(w.friday) : w.thursday;

  const PatchEnd end = c.entry == kClick
                           ? ApplyNewestUpdate(w.state, w.window, w.server, day, test::EnglishMonth)
                           : ApplyCheckedArchive(w.state, w.window, w.server, day, test::EnglishMonth);

  EXPECT_EQ(end, c.end);
  EXPECT_EQ(w.Dialogs(), c.dialogs);
  EXPECT_EQ(w.window.hide_to_tray_calls, c.hidden);
  EXPECT_EQ(w.Retrieved(), c.retrieved);
  if (c.retrieved.empty()) EXPECT_TRUE(w.ftp.Commands().empty());
  if (c.unpacked) {
    EXPECT_NE(test::ReadFile(w.pos_file("vintaro.exe")), pos_exe);
    EXPECT_GT(w.DriveFiles().size(), 1u);
  } else {
    EXPECT_EQ(test::ReadFile(w.pos_file("vintaro.exe")), pos_exe);
    EXPECT_EQ(w.DriveFiles(), (std::set<std::string>{"vintaro/vintaro.exe"}));
    EXPECT_TRUE(w.window.opacity_history.empty());
  }
  // The rules' boxes (the weekend question) come before any of the archive
  // has arrived: the bar does not stand full from the notes' transfer.
  for (const test::Shown& box : w.window.shown) {
    const std::string seen = box.kind + "|" + box.text;
    if (seen == kUpdateQuestion || seen == kPatchQuestion) break;
    EXPECT_EQ(box.progress, 0) << seen;
  }
  // A stop by the rules comes before the update folder is made.
  if (c.end == PatchEnd::kStoppedByRules) EXPECT_FALSE(fs::exists(w.update_folder()));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, PatchEntriesTest,
    ::testing::Values(
        // A Party/Smoke store at party_stop: the click stops at the ceiling;
        // the right button only above it.
        EntryCase{"ClickPartySmokeAtTheCeiling", kClick, 2, "vintaro_295.exe", false, std::nullopt,
                  PatchEnd::kStoppedByRules, {test::kCeiling295}, 1, kManifest, false},
        EntryCase{"RightPartySmokeAboveTheCeiling", kRight, 2, "vintaro_296.exe", false,
                  std::nullopt, PatchEnd::kStoppedByRules, {test::kCeiling295}, 0, {}, false},
        EntryCase{"RightLiquorStoreAtTheFloor", kRight, 1, "vintaro_295.exe", false, std::nullopt,
                  PatchEnd::kStoppedByRules, {test::kLiquor295}, 0, {}, false},
        // On a Friday the code decides.
        EntryCase{"ClickWeekendWrongCode", kClick, 1, "vintaro_296.exe", true, "wrong",
                  PatchEnd::kStoppedByRules, {kWeekend, kPrompt, kWrongCode}, 1, kManifest, false},
        EntryCase{"RightWeekendCancelled", kRight, 2, "vintaro_295.exe", true, std::nullopt,
                  PatchEnd::kStoppedByRules, {kWeekend, kPrompt, kWrongCode}, 0, {}, false},
        EntryCase{"ClickWeekendMasterCode", kClick, 1, "vintaro_296.exe", true,
                  std::string(kMasterOverrideCode), PatchEnd::kComplete,
                  {kWeekend, kPrompt, kUpdateQuestion, kAllOut, kComplete}, 1,
                  {"relnote.txt", "patchnote.txt", "version.ini", "version300.zip"}, true},
        EntryCase{"RightWeekendMasterCode", kRight, 2, "vintaro_295.exe", true,
                  std::string(kMasterOverrideCode), PatchEnd::kComplete,
                  {kWeekend, kPrompt, kPatchQuestion, kAllOut, kComplete}, 1, {"patch295.zip"},
                  true},
        // The archive is fetched, but the POS already runs its version (the
        // click) or a newer one (the right button): nothing is unpacked.
        EntryCase{"ClickPosAtTheWebVersion", kClick, 1, "vintaro_300.exe", false, std::nullopt,
                  PatchEnd::kNoUpdate, {"ShowMessagePos|No update is avaulable at this time."}, 1,
                  {"relnote.txt", "patchnote.txt", "version.ini", "version300.zip"}, false},
        EntryCase{"RightPosAboveTheArchive", kRight, 1, "vintaro_296.exe", false, std::nullopt,
                  PatchEnd::kNoUpdate, {"ShowMessagePos|No patch is avaulable at this time."}, 0,
                  {"patch295.zip"}, false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace qx
