// The floor and the deadline of a transfer, on a clock the test moves.
#include <gtest/gtest.h>

#include <vector>

#include "update/transfer_pace.h"

namespace qx {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Floor 1,000 bytes a second over a sliding window of 2 s; response
// time-out 1 s.
TEST(TransferPace, TheFloorHoldsOverTheLastWindowAndTheDeadlineFollowsTheSize) {
  struct Step {
    int at_ms;  // since the transfer started
    long long bytes;
  };
  struct Case {
    const char* name;
    long long size;  // -1: not told
    int data_at_ms;  // when the data starts to flow
    std::vector<Step> steps;
    int fails_at_ms;  // -1: the pace is kept throughout
    bool past_deadline;
  };
  const Case cases[] = {
      {"steady above the floor", -1, 0,
       {{1000, 1500}, {2000, 3000}, {4000, 6000}, {6000, 9000}}, -1, false},
      {"a trickle", -1, 0, {{1000, 2}, {2000, 4}}, 2000, false},
      {"a stall after a good start", -1, 0, {{2000, 5000}, {3000, 5000}, {4000, 5000}}, 4000,
       false},
      {"a stall right after a burst is found one window after it", -1, 0,
       {{500, 5000}, {2100, 5000}, {2600, 5000}}, 2600, false},
      {"silent commands do not count against the floor", -1, 3000, {{4000, 0}, {5000, 4000}},
       -1, false},
      {"bursts that keep every window above the floor", -1, 0,
       {{1900, 2500}, {2000, 2500}, {3900, 5000}, {4000, 5000}}, -1, false},
      {"within the deadline", 4000, 0, {{2000, 2000}, {4000, 4000}}, -1, false},
      {"slow answers to the commands pass the deadline", 4000, 5000, {{6100, 3999}}, 6100, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TransferPace::Clock::time_point t0{};
    TransferPace pace(1000, seconds(2), milliseconds(1000));
    pace.Start(t0);
    if (c.size > 0) pace.SizeKnown(c.size);
    bool flowing = false;
    int failed_at = -1;
    bool past_deadline = false;
    for (const auto& step : c.steps) {
      if (!flowing && step.at_ms >= c.data_at_ms) {
        pace.DataFlows(t0 + milliseconds(c.data_at_ms), 0);
        flowing = true;
      }
      if (const auto shortfall = pace.Check(t0 + milliseconds(step.at_ms), step.bytes)) {
        failed_at = step.at_ms;
        past_deadline = shortfall->past_deadline;
        EXPECT_FALSE(shortfall->detail.empty());
        break;
      }
    }
    EXPECT_EQ(failed_at, c.fails_at_ms);
    EXPECT_EQ(past_deadline, c.past_deadline);
  }
}

}  // namespace
}  // namespace qx
