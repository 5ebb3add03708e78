/*
 * Watches a transfer's progress against two limits, and Check reports the first limit that is
 * broken. Start resets the state. DataFlows starts the floor window and its first sample, and
 * SizeKnown enables the deadline. Check is then called with the byte count so far. Start and Check
 * are shared with SizeKnown's `total_` through the deadline. The floor checks read `samples_`,
 * which DataFlows seeds.
 */
#include "update/transfer_pace.h"

#include <algorithm>

namespace qx {

TransferPace::TransferPace(long floor_bytes_per_second, std::chrono::seconds window,
                           std::chrono::milliseconds response)
    : floor_(std::max<long>(1, floor_bytes_per_second)), window_(window), response_(response) {}

void TransferPace::Start(Clock::time_point now) {
  started_ = now;
  data_flows_ = false;
  samples_.clear();
  total_ = -1;
}

void TransferPace::DataFlows(Clock::time_point now, std::int64_t bytes) {
  if (data_flows_) return;
  data_flows_ = true;
  data_start_ = now;
  samples_.assign(1, {now, bytes});
}

void TransferPace::SizeKnown(std::int64_t total) {
  if (total > 0) total_ = total;
}

std::optional<TransferPace::Shortfall> TransferPace::Check(Clock::time_point now,
                                                           std::int64_t bytes) {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  // This test cannot read an empty deque: DataFlows leaves one sample and the pops keep at least
  // one.
  if (data_flows_ && window_.count() > 0) {
    // A sample now and then is enough: a hundred a window at the most.
    if (now - samples_.back().first >= window_ / 100) samples_.emplace_back(now, bytes);
    while (samples_.size() > 1 && now - samples_[1].first >= window_) samples_.pop_front();
    // Before a whole window has passed since the data started, there is no full window to judge.
    if (now - data_start_ >= window_) {
      // The front sample is the newest one taken at least a window ago, so `moved` covers at least
      // the last window.
      const std::int64_t moved = bytes - samples_.front().second;
      // With a floor of 1000 and a window of 30 s, fewer than 30000 bytes moved gives a shortfall.
      if (moved < static_cast<std::int64_t>(floor_) * window_.count()) {
        return Shortfall{false, std::to_string(moved) + " bytes in the last " +
                                    std::to_string(window_.count()) + " s, below " +
                                    std::to_string(floor_) + " bytes per second"};
      }
    }
  }
  if (total_ > 0) {
    // With a total of 5000000 bytes and a floor of 1000, 5000 s are allowed, plus twice the
    // response time-out.
    const auto allowed = 2 * response_ + milliseconds(total_ * 1000 / floor_);
    // The deadline counts from Start, so time spent on commands before the data flows counts too.
    if (now - started_ > allowed) {
      return Shortfall{true, std::to_string(bytes) + " of " + std::to_string(total_) +
                                 " bytes after " +
                                 std::to_string(duration_cast<seconds>(allowed).count()) + " s"};
    }
  }
  return std::nullopt;
}

}  // namespace qx
