/*
 * Gives the time of day as nanoseconds since UTC midnight, read afresh from the wall clock on each
 * call.
 */
#include "platform/sdl/system_clock.h"

#include <ctime>

namespace twilk {

std::int64_t SystemClock::NanosecondsSinceMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  constexpr std::int64_t kSecondsPerDay = 86400;
  // E.g. 86'401.5 s since the epoch keeps 1 s of the day and 0.5 s of nanoseconds, 1'500'000'000.
  return (static_cast<std::int64_t>(now.tv_sec) % kSecondsPerDay) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace twilk
