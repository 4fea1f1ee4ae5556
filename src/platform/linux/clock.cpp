/*
 * Reads the wall clock through clock_gettime(CLOCK_REALTIME) and turns a reading into nanoseconds
 * since midnight UTC.
 */
#include "platform/linux/clock.h"

namespace twilk {

void SystemClock::Read(ClockReading& reading) {
  clock_gettime(CLOCK_REALTIME, &reading.time);
}

// Every read overwrites the same reading, so only the last one is kept; a count of 0 or less
// leaves it unchanged.
void SystemClock::ReadRepeatedly(std::int32_t count, ClockReading& reading) {
  for (std::int32_t i = 0; i < count; ++i) clock_gettime(CLOCK_REALTIME, &reading.time);
}

std::int64_t SystemClock::ToNanosecondsSinceMidnight(const ClockReading& reading) const {
  constexpr std::int64_t kSecondsPerDay = 86400;
  // Example: tv_sec 90000 leaves 3600 seconds into the day, so the result is 3.6e12 plus tv_nsec.
  return (static_cast<std::int64_t>(reading.time.tv_sec) % kSecondsPerDay) * 1'000'000'000 + reading.time.tv_nsec;
}

}  // namespace twilk
