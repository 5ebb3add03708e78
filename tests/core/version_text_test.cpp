/*
 * Checks StripDots and ParseDecimalInt32 against tables of inputs and the results expected for
 * each.
 */
#include "core/version_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qx {
namespace {

TEST(StripDotsTest, RemovesEveryDotAndKeepsOrder) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"", ""}, {"295", "295"}, {"...", ""}, {"2.6.0.1", "2601"}, {".2.9.5.", "295"}, {"a.b", "ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripDots(c.in), c.out) << c.in;
}

TEST(ParseDecimalInt32Test, AcceptsOnlyDecimalWithinRange) {
  // The int32 minimum is written as -2147483647 - 1 because 2147483648 does not fit an int32
  // before it is negated.
  struct Case { const char* in; std::optional<std::int32_t> out; };
  const Case cases[] = {
      {"295", 295},
      {"0", 0},
      {"-12", -12},
      {"+7", 7},
      {"2147483647", 2147483647},
      {"-2147483648", std::int32_t{-2147483647 - 1}},
      {"2147483648", std::nullopt},   // one past the range
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {" 295", std::nullopt},
      {"29 5", std::nullopt},
      {"2a", std::nullopt},
      {"0x10", std::nullopt},
  };
  // The input is printed in quotes so that a failing empty or space-led case can be seen.
  for (const auto& c : cases) EXPECT_EQ(ParseDecimalInt32(c.in), c.out) << '"' << c.in << '"';
}

}  // namespace
}  // namespace qx
