// The SDL build's time of day.
#include "platform/linux/clock.h"

#include <gtest/gtest.h>

namespace twilk {
namespace {

TEST(SystemClockTest, ReadsATimeOfDay) {
  SystemClock clock;
  const std::int64_t now = clock.NanosecondsSinceMidnight();
  EXPECT_GE(now, 0);
  EXPECT_LT(now, 86'400'000'000'000);
}

}  // namespace
}  // namespace twilk
