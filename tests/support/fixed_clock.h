#pragma once
// A clock that always gives one local date, for rules that depend on the day.
#include <ctime>
#include <string>

#include "core/clock.h"

namespace qx::test {

class FixedClock final : public Clock {
 public:
  FixedClock(int year, int month, int day, int hour = 10) {
    tm_.tm_year = year - 1900;
    tm_.tm_mon = month - 1;
    tm_.tm_mday = day;
    tm_.tm_hour = hour;
  }
  std::tm Now() const override {
    ++calls;
    return tm_;
  }
  std::tm tm_{};
  mutable int calls = 0;  // how often the date was taken
};

// The month names of an English regional setting, for the daily code.
inline std::string EnglishMonth(int month) {
  static const char* const kNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return kNames[month - 1];
}

}  // namespace qx::test
