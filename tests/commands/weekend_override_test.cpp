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
