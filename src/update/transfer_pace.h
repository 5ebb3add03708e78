#pragma once
// The pace a transfer must keep, so that a server that trickles or stalls
// cannot hold a command for ever:
// - the floor: once the data flows, every window of `window` must carry at
//   least `floor` bytes per second;
// - the deadline: a transfer whose size is known must end within twice the
//   response time-out (its commands and their answers) plus the time its
//   size takes at the floor.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace qx {

class TransferPace {
 public:
  using Clock = std::chrono::steady_clock;

  struct Shortfall {
    bool past_deadline = false;  // else below the floor
    std::string detail;          // what was measured, for the operator's text
  };

  TransferPace(long floor_bytes_per_second, std::chrono::seconds window,
               std::chrono::milliseconds response);

  // The transfer starts: its commands go out.
  void Start(Clock::time_point now);
  // The data starts to flow (the server's opening reply).
  void DataFlows(Clock::time_point now, std::int64_t bytes);
  // The server has told the size.
  void SizeKnown(std::int64_t total);
  bool data_flows() const { return data_flows_; }

  // Empty while the pace is kept; `bytes` is what has moved so far.
  std::optional<Shortfall> Check(Clock::time_point now, std::int64_t bytes);

 private:
  long floor_;
  std::chrono::seconds window_;
  std::chrono::milliseconds response_;
  Clock::time_point started_{};
  bool data_flows_ = false;
  Clock::time_point window_start_{};
  std::int64_t window_bytes_ = 0;
  std::int64_t total_ = -1;
};

}  // namespace qx
