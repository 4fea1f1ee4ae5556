// The random source: values in [0, 1), one clock read per reseed, replayable with a fixed clock.
#include <gtest/gtest.h>

#include <set>

#include "support/fakes.h"
#include "surface/random_source.h"

namespace twilk {
namespace {

TEST(RandomSourceTest, ValuesLieInTheHalfOpenUnitIntervalAndAreSpread) {
  // The clock starts at 12,345 and moves 977 nanoseconds with each read, so each reseed below sees
  // a different time.
  testing::CountingClock clock(12'345, 977);
  RandomSource random(clock);
  std::set<float> seen;
  int below_half = 0;
  constexpr int kDraws = 100'000;
  for (int i = 0; i < kDraws; ++i) {
    // Reseeding at i = 0, 7, 14 and so on means most values come from fresh seeds, not only from
    // one long sequence.
    if (i % 7 == 0) random.Reseed();
    const float value = random.NextRandom();
    ASSERT_GE(value, 0.0f);
    ASSERT_LT(value, 1.0f);
    seen.insert(value);
    below_half += value < 0.5f;
  }
  // More than 99,000 distinct values among 100,000 draws, and between 48,000 and 52,000 below one
  // half.
  EXPECT_GT(seen.size(), kDraws * 99 / 100);
  EXPECT_NEAR(below_half, kDraws / 2, kDraws / 50);
}

TEST(RandomSourceTest, EveryReseedReadsTheClockAndTheSameTimeGivesTheSameValues) {
  // Step 0 pins the clock at 86,400 × 10^9 − 1 nanoseconds, the last nanosecond of a day.
  testing::CountingClock clock(86'399'999'999'999);
  RandomSource random(clock);
  const std::uint64_t reads_at_start = clock.reads;
  random.Reseed();
  const float first[3] = {random.NextRandom(), random.NextRandom(), random.NextRandom()};
  for (int i = 0; i < 1000; ++i) random.Reseed();
  // One read per reseed, 1 + 1000, counted from after construction; the reseed counter must agree,
  // so construction does not count as a reseed.
  EXPECT_EQ(clock.reads - reads_at_start, 1001u);
  EXPECT_EQ(random.reseeds(), 1001u);
  EXPECT_EQ(random.NextRandom(), first[0]);
  EXPECT_EQ(random.NextRandom(), first[1]);
  EXPECT_EQ(random.NextRandom(), first[2]);
}

TEST(RandomSourceTest, NeighbouringClockReadingsGiveUnrelatedValues) {
  std::set<float> firsts;
  for (std::int64_t ns = 0; ns < 1000; ++ns) {
    FixedClock clock(ns);
    RandomSource random(clock);
    random.Reseed();
    firsts.insert(random.NextRandom());
  }
  // At least 991 distinct first values from 1,000 clocks one nanosecond apart.
  EXPECT_GT(firsts.size(), 990u);
}

}  // namespace
}  // namespace twilk
