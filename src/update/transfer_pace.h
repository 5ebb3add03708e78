#pragma once
// The pace a transfer must keep, so that a server that trickles or stalls
// cannot hold a command for ever:
// - the floor: once the data flows, the last `window` must always have
//   carried at least `floor` bytes per second (a window that slides, so a
//   stall right after a burst is found one window after the burst);
// - the deadline: a transfer whose size is known must end within twice the
//   response time-out (its commands and their answers) plus the time its
//   size takes at the floor.
#include <chrono>
#include <cstdint>
#include <deque>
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
  Clock::time_point data_start_{};
  // Bytes moved so far at moments of the last window, oldest first; the
  // first one is the newest taken at least a window ago.
  std::deque<std::pair<Clock::time_point, std::int64_t>> samples_;
  std::int64_t total_ = -1;
};

}  // namespace qx
