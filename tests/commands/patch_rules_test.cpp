/*
 * Checks the patch rules row by row: each row sets a store type, local version, party_stop, a
 * fixed day and what is typed into the override prompt, then compares whether CheckPatchRules
 * passed with every box it showed, in order. The recording window records each box and hands out
 * queued inputs, so an input left over means the prompt was never asked. The rows also fix the
 * rule order: the Party/Smoke ceiling and the liquor rule come before the version floor, and the
 * floor comes before the weekend rule. DayOfWeek is tested on its own.
 */
#include "commands/patch_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "patch_texts.h"
#include "support/fixed_clock.h"
#include "support/recording_window.h"

namespace qx {
namespace {

// March 2024: the 7th is a Thursday.
const test::FixedClock kThursday(2024, 3, 7);
const test::FixedClock kFriday(2024, 3, 8);
const test::FixedClock kSaturday(2024, 3, 9);
const test::FixedClock kSunday(2024, 3, 10);

// DayOfWeek counts from Sunday as 1 to Saturday as 7. The 10th of March 2024 is a Sunday, so it
// gives 1, the 11th gives 2 and Thursday the 7th gives 5.
TEST(DayOfWeekTest, SundayIsOne) {
  EXPECT_EQ(DayOfWeek(test::FixedClock(2024, 3, 10)), 1);
  EXPECT_EQ(DayOfWeek(test::FixedClock(2024, 3, 11)), 2);
  EXPECT_EQ(DayOfWeek(kThursday), 5);
  EXPECT_EQ(DayOfWeek(kFriday), 6);
  EXPECT_EQ(DayOfWeek(kSaturday), 7);
  EXPECT_EQ(DayOfWeek(test::FixedClock(2000, 2, 29)), 3);  // a leap day, Tuesday
}

using test::kCeiling295;
using test::kLiquor295;
using test::kPrompt;
using test::kWeekend;
using test::kWrongCode;

constexpr auto kClick = PatchEntry::Click;
constexpr auto kRight = PatchEntry::RightButton;

// The two entries word the version-floor refusal differently, so a row expects the text of its own
// entry.
const std::string kFloorClick = "ShowMessage|The patch only applies to version 2.6.0 or higher.";
const std::string kFloorRight =
    "ShowMessage|The patch option only applies to version 2.6.0 or higher.";

// The code typed into the override prompt.
enum class Code { None, Daily, Master, Wrong, Cancel, Empty, Thursdays };

struct RuleCase {
  const char* what;
  PatchEntry entry;
  int sys_type;
  int local;
  int party_stop;
  // Points at one of the four clocks above, so a daily code can be built from the same date that
  // the rules are given.
  const test::FixedClock* day;
  Code code;
  bool passes;
  // Each box is recorded as its kind and text joined by "|", in the order shown; an empty list
  // means the rules passed without a word.
  std::vector<std::string> shown;  // "<kind>|<text>"
};

class PatchRulesTest : public ::testing::TestWithParam<RuleCase> {};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.what; }

TEST_P(PatchRulesTest, StopsAtTheFirstRuleWithItsMessage) {
  const RuleCase& c = GetParam();
  AppState state;
  state.shared.sys_type = c.sys_type;
  state.update.local_version_no = c.local;
  state.update.party_stop = c.party_stop;
  test::RecordingWindow window;
  // At most one input is queued for each row; Code::None queues nothing, because no prompt is
  // expected in those rows.
  switch (c.code) {
    case Code::None: break;
    case Code::Daily: window.inputs.push_back(DailyOverrideCode(c.day->tm_, "Mar")); break;
    case Code::Master: window.inputs.push_back(std::string(kMasterOverrideCode)); break;
    case Code::Wrong: window.inputs.push_back(std::string("1234567")); break;
    case Code::Cancel: window.inputs.push_back(std::nullopt); break;
    case Code::Empty: window.inputs.push_back(std::string()); break;
    // A code that is right on Thursday but typed on Friday; the row expects a refusal, so the
    // daily code depends on the date.
    case Code::Thursdays: window.inputs.push_back(DailyOverrideCode(kThursday.tm_, "Mar")); break;
  }
  // A copy is kept so that the two version fields can be compared after the call.
  const AppState before = state;

  const bool passed =
      CheckPatchRules(c.entry, state.shared, state.update, window, *c.day, test::EnglishMonth);

  EXPECT_EQ(passed, c.passes);
  std::vector<std::string> shown;
  for (const auto& s : window.shown) shown.push_back(s.kind + "|" + s.text);
  EXPECT_EQ(shown, c.shown);
  // Only a stop of the click entry hides the window.
  EXPECT_EQ(window.hide_to_tray_calls, !passed && c.entry == kClick ? 1 : 0);
  // Any input still queued means a row expected a prompt that never came.
  EXPECT_TRUE(window.inputs.empty()) << "the prompt was not asked";
  // The rules read the state and never change it.
  EXPECT_EQ(state.update.local_version_no, before.update.local_version_no);
  EXPECT_EQ(state.update.party_stop, before.update.party_stop);
}

// In "ceiling before the floor", local 250 is below the floor of 260, yet the box is the ceiling
// text naming party_stop 200, so the ceiling rule is checked first. In the same way, the liquor
// row at 250 shows kLiquor295, and the Friday row at 259 shows only the floor text and asks for no
// code.
INSTANTIATE_TEST_SUITE_P(
    Rules, PatchRulesTest,
    ::testing::Values(
        // Party/Smoke ceiling: at party_stop the click entry stops, the right button passes.
        RuleCase{"ceiling equal, click", kClick, 2, 295, 295, &kThursday, Code::None, false, {kCeiling295}},
        RuleCase{"ceiling equal, right", kRight, 2, 295, 295, &kThursday, Code::None, true, {}},
        RuleCase{"ceiling above, right", kRight, 2, 296, 295, &kThursday, Code::None, false, {kCeiling295}},
        RuleCase{"ceiling below, click", kClick, 2, 294, 295, &kThursday, Code::None, true, {}},
        RuleCase{"ceiling before the floor", kClick, 2, 250, 200, &kThursday, Code::None, false,
                 {"ShowMessage|Party/Smoke software can only be updated to version 200."}},
        // Liquor floor: right button only, at or below liquor_req, sys_type exactly 1.
        RuleCase{"liquor equal, right", kRight, 1, 295, 295, &kThursday, Code::None, false, {kLiquor295}},
        RuleCase{"liquor equal, click", kClick, 1, 295, 295, &kThursday, Code::None, true, {}},
        RuleCase{"liquor above, right", kRight, 1, 296, 295, &kThursday, Code::None, true, {}},
        RuleCase{"liquor before the version floor", kRight, 1, 250, 295, &kThursday, Code::None, false, {kLiquor295}},
        RuleCase{"other store type, right", kRight, 0, 290, 270, &kThursday, Code::None, true, {}},
        RuleCase{"store type 3, click", kClick, 3, 300, 270, &kThursday, Code::None, true, {}},
        // Version floor at 260, with the entry's own text.
        RuleCase{"floor 259, click", kClick, 1, 259, 295, &kThursday, Code::None, false, {kFloorClick}},
        RuleCase{"floor 260, click", kClick, 1, 260, 295, &kThursday, Code::None, true, {}},
        RuleCase{"floor 259, right", kRight, 0, 259, 295, &kThursday, Code::None, false, {kFloorRight}},
        RuleCase{"floor 260, right", kRight, 0, 260, 295, &kThursday, Code::None, true, {}},
        // Weekend rule: Thursday passes silently; Friday to Sunday ask for the code.
        RuleCase{"Friday, daily code", kClick, 1, 290, 295, &kFriday, Code::Daily, true, {kWeekend, kPrompt}},
        RuleCase{"Saturday, master code", kRight, 1, 296, 295, &kSaturday, Code::Master, true, {kWeekend, kPrompt}},
        RuleCase{"Sunday, daily code", kRight, 0, 300, 295, &kSunday, Code::Daily, true, {kWeekend, kPrompt}},
        RuleCase{"Sunday, wrong code, click", kClick, 1, 290, 295, &kSunday, Code::Wrong, false, {kWeekend, kPrompt, kWrongCode}},
        RuleCase{"Saturday, wrong code, right", kRight, 1, 296, 295, &kSaturday, Code::Wrong, false, {kWeekend, kPrompt, kWrongCode}},
        RuleCase{"Friday, cancelled, click", kClick, 1, 290, 295, &kFriday, Code::Cancel, false, {kWeekend, kPrompt, kWrongCode}},
        RuleCase{"Saturday, cancelled, right", kRight, 0, 300, 295, &kSaturday, Code::Cancel, false, {kWeekend, kPrompt, kWrongCode}},
        RuleCase{"Sunday, empty entry", kClick, 1, 290, 295, &kSunday, Code::Empty, false, {kWeekend, kPrompt, kWrongCode}},
        RuleCase{"Friday, Thursday's code", kClick, 1, 290, 295, &kFriday, Code::Thursdays, false, {kWeekend, kPrompt, kWrongCode}},
        // A stop by an earlier rule asks for no code.
        RuleCase{"Friday, stopped by the floor", kClick, 1, 259, 295, &kFriday, Code::None, false, {kFloorClick}}));

}  // namespace
}  // namespace qx
