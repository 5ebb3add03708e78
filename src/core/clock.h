#pragma once
// The local clock, injectable so that date-dependent rules can be tested.
#include <ctime>

namespace qx {

class Clock {
 public:
  virtual ~Clock() = default;
  // Local calendar time; tm_wday is 0 for Sunday.
  virtual std::tm Now() const = 0;
};

class SystemClock final : public Clock {
 public:
  std::tm Now() const override;
};

}  // namespace qx
