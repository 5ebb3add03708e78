#include "update/transfer_pace.h"

#include <algorithm>

namespace qx {

TransferPace::TransferPace(long floor_bytes_per_second, std::chrono::seconds window,
                           std::chrono::milliseconds response)
    : floor_(std::max<long>(1, floor_bytes_per_second)), window_(window), response_(response) {}

void TransferPace::Start(Clock::time_point now) {
  started_ = now;
  data_flows_ = false;
  total_ = -1;
}

void TransferPace::DataFlows(Clock::time_point now, std::int64_t bytes) {
  if (data_flows_) return;
  data_flows_ = true;
  window_start_ = now;
  window_bytes_ = bytes;
}

void TransferPace::SizeKnown(std::int64_t total) {
  if (total > 0) total_ = total;
}

std::optional<TransferPace::Shortfall> TransferPace::Check(Clock::time_point now,
                                                           std::int64_t bytes) {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  if (data_flows_ && window_.count() > 0 && now - window_start_ >= window_) {
    const std::int64_t moved = bytes - window_bytes_;
    if (moved < static_cast<std::int64_t>(floor_) * window_.count()) {
      return Shortfall{false, std::to_string(moved) + " bytes in " +
                                  std::to_string(window_.count()) + " s, below " +
                                  std::to_string(floor_) + " bytes per second"};
    }
    window_start_ = now;
    window_bytes_ = bytes;
  }
  if (total_ > 0) {
    const auto allowed = 2 * response_ + milliseconds(total_ * 1000 / floor_);
    if (now - started_ > allowed) {
      return Shortfall{true, std::to_string(bytes) + " of " + std::to_string(total_) +
                                 " bytes after " +
                                 std::to_string(duration_cast<seconds>(allowed).count()) + " s"};
    }
  }
  return std::nullopt;
}

}  // namespace qx
