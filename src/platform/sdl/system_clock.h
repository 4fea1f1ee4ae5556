// SystemClock: the time of day from CLOCK_REALTIME, UTC.
#pragma once

#include "surface/random_source.h"

namespace twilk {

// Reads CLOCK_REALTIME on every call; nothing is cached.
class SystemClock final : public TimeOfDayClock {
 public:
  std::int64_t NanosecondsSinceMidnight() override;
};

}  // namespace twilk
