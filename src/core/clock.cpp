/*
 * Reads the current time and converts it to local calendar time with the platform's re-entrant
 * conversion.
 */
#include "core/clock.h"

namespace qx {

std::tm SystemClock::Now() const {
  std::time_t t = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  return local;
}

}  // namespace qx
