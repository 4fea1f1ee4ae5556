// SystemClock: the time of day from CLOCK_REALTIME, UTC.
#pragma once

#include "surface/random_source.h"

namespace twilk {

// Reads CLOCK_REALTIME on every call; nothing is cached.
class SystemClock final : public TimeOfDayClock {
 public:
  void Read(ClockReading& reading) override;
  void ReadRepeatedly(std::int32_t count, ClockReading& reading) override;
  std::int64_t ToNanosecondsSinceMidnight(const ClockReading& reading) const override;
};

}  // namespace twilk
