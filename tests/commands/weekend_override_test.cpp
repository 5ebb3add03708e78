#include "commands/weekend_override.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fixed_clock.h"
#include "support/recording_window.h"

namespace qx {
namespace {

using test::FixedClock;

// The checksum as support staff compute it by hand: the character codes of
// the date text, added up, taken from the base.
int HandChecksum(const std::string& ascii) {
  int sum = 0;
  for (unsigned char c : ascii) sum += c;
  return sum;
}

// The codes support staff give out, worked out by hand from the rule, not
// by the program: the constant 4817263 minus the sum of the low eight bits
// of each UTF-16 unit of month abbreviation, year, day, month. The first row:
//   "Mar20240503": M 77 + a 97 + r 114 = 288; the eight digits are
//   8 x 48 = 384 plus 2+0+2+4+0+5+0+3 = 16, so 400; 288 + 400 = 688;
//   4817263 - 688 = 4816575.
// Regional abbreviations other than English are longer or carry letters
// above ASCII: e 233 in "fevr." stays 233, r-caron (U+0159) counts 0x59 = 89.
TEST(DailyOverrideCodeTest, IsTheCodeSupportWorksOutByHand) {
  struct Case {
    int year, month, day;
    const char* month_abbrev;
    const char* code;
  };
  const Case cases[] = {
      {2024, 3, 5, "Mar", "4816575"},             // Mar20240503: 288 + 400 = 688
      {1999, 12, 31, "Dec", "4816576"},           // Dec19993112: 268 + 419 = 687
      {2028, 2, 29, "Feb", "4816585"},            // Feb20282902: 269 + 409 = 678
      {2030, 9, 1, "Sep", "4816568"},             // Sep20300109: 296 + 399 = 695
      {2025, 5, 17, "May", "4816562"},            // May20251705: 295 + 406 = 701
      {2026, 2, 14, "f\xC3\xA9vr.", "4816249"},   // 102+233+118+114+46 = 613, + 401 = 1014
      {2027, 3, 9, "M\xC3\xA4r", "4816437"},      // 77 + 228 + 114 = 419, + 407 = 826
      {2026, 3, 2, "b\xC5\x99" "e", "4816576"},      // 98 + 89 + 101 = 288, + 399 = 687
  };
  for (const Case& c : cases) {
    const FixedClock day(c.year, c.month, c.day);
    SCOPED_TRACE(std::string(c.month_abbrev) + " " + std::to_string(c.year));
    EXPECT_EQ(DailyOverrideCode(day.tm_, c.month_abbrev), c.code);
  }
}

// The prompt takes the month's name from the regional names it is given,
// for the month of the clock's date.
TEST(WeekendOverrideTest, AcceptsTheHandWorkedCodeOfTheDay) {
  const FixedClock friday(2024, 3, 8);  // Mar20240803: 288 + 403 = 691
  test::RecordingWindow window;
  window.inputs = {std::string("4816572")};
  EXPECT_TRUE(WeekendOverride(window, friday, test::EnglishMonth));
}

TEST(DailyOverrideCodeTest, FollowsTheDateTextChecksum) {
  const FixedClock march(2024, 3, 5);
  const std::string code = DailyOverrideCode(march.tm_, "Mar");
  const FixedClock next_day(2024, 3, 6);
  const std::string next = DailyOverrideCode(next_day.tm_, "Mar");
  // Mar20240503 against Mar20240603: one more in a single digit, one less in the code.
  EXPECT_EQ(std::stoi(code) - std::stoi(next), HandChecksum("Mar20240603") - HandChecksum("Mar20240503"));
  EXPECT_EQ(std::stoi(code) + HandChecksum("Mar20240503"), std::stoi(next) + HandChecksum("Mar20240603"));
  EXPECT_EQ(code.size(), 7u);
  EXPECT_NE(code[0], '0');
}

TEST(DailyOverrideCodeTest, DependsOnTheRegionalMonthName) {
  const FixedClock date(2024, 3, 5);
  // German "Mär": the umlaut counts with the low eight bits of its UTF-16 unit (0xE4).
  const std::string english = DailyOverrideCode(date.tm_, "Mar");
  const std::string german = DailyOverrideCode(date.tm_, "M\xC3\xA4r");
  EXPECT_NE(english, german);
  EXPECT_EQ(std::stoi(english) - std::stoi(german), 0xE4 - 'a');
}

TEST(WeekendOverrideTest, AcceptsTheDailyAndMasterCodesExactly) {
  const FixedClock clock(2026, 12, 12);
  const std::string today = DailyOverrideCode(clock.tm_, "Dec");
  const FixedClock yesterday_clock(2026, 12, 11);
  const std::string yesterday = DailyOverrideCode(yesterday_clock.tm_, "Dec");
  ASSERT_NE(today, yesterday);

  struct Case {
    const char* name;
    std::optional<std::string> entered;
    bool accepted;
  };
  const Case cases[] = {
      {"daily code", today, true},
      {"master code", std::string("QRT#7364"), true},
      {"master code, leading blank", std::string(" QRT#7364"), false},
      {"master code, trailing blank", std::string("QRT#7364 "), false},
      {"master code, other case", std::string("qrt#7364"), false},
      {"daily code with a blank", today + " ", false},
      {"code of another day", yesterday, false},
      {"empty entry", std::string(), false},
      {"cancelled", std::nullopt, false},
  };
  for (const auto& c : cases) {
    test::RecordingWindow window;
    window.inputs.push_back(c.entered);
    EXPECT_EQ(WeekendOverride(window, clock, test::EnglishMonth), c.accepted) << c.name;
    ASSERT_EQ(window.shown.size(), 1u) << c.name;
    EXPECT_EQ(window.shown[0].text,
              "Weekend Override|Enter the code you got from Vintaro POS support.");
  }
}

// A dialog port that moves the clock past midnight while the prompt is open.
class MidnightWindow : public test::RecordingWindow {
 public:
  explicit MidnightWindow(FixedClock& clock) : clock_(clock) {}
  std::optional<std::string> InputBox(const std::string& c, const std::string& p,
                                      const std::string& i) override {
    clock_.tm_.tm_mday += 1;
    return RecordingWindow::InputBox(c, p, i);
  }
  FixedClock& clock_;
};

TEST(WeekendOverrideTest, ExpectsTheCodeOfTheDayThePromptOpened) {
  FixedClock clock(2026, 12, 11, 23);
  const std::string opened_day = DailyOverrideCode(clock.tm_, "Dec");
  MidnightWindow window(clock);
  window.inputs.push_back(opened_day);
  EXPECT_TRUE(WeekendOverride(window, clock, test::EnglishMonth));
  EXPECT_EQ(clock.calls, 1);
}

}  // namespace
}  // namespace qx
