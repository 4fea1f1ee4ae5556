// The random source: values in [0, 1), one clock read per reseed, replayable with a fixed clock.
#include <gtest/gtest.h>

#include <set>

#include "support/fakes.h"
#include "surface/random_source.h"

namespace twilk {
namespace {

TEST(RandomSourceTest, ValuesLieInTheHalfOpenUnitIntervalAndAreSpread) {
  testing::CountingClock clock(12'345, 977);
  RandomSource random(clock);
  std::set<float> seen;
  int below_half = 0;
  constexpr int kDraws = 100'000;
  for (int i = 0; i < kDraws; ++i) {
    if (i % 7 == 0) random.Reseed();
    const float value = random.NextRandom();
    ASSERT_GE(value, 0.0f);
    ASSERT_LT(value, 1.0f);
    seen.insert(value);
    below_half += value < 0.5f;
  }
  EXPECT_GT(seen.size(), kDraws * 99 / 100);
  EXPECT_NEAR(below_half, kDraws / 2, kDraws / 50);
}

TEST(RandomSourceTest, EveryReseedReadsTheClockAndTheSameTimeGivesTheSameValues) {
  testing::CountingClock clock(86'399'999'999'999);
  RandomSource random(clock);
  const std::uint64_t reads_at_start = clock.reads;
  random.Reseed();
  const float first[3] = {random.NextRandom(), random.NextRandom(), random.NextRandom()};
  for (int i = 0; i < 1000; ++i) random.Reseed();
  EXPECT_EQ(clock.reads - reads_at_start, 1001u);
  EXPECT_EQ(random.reseeds(), 1001u);
  EXPECT_EQ(random.NextRandom(), first[0]);
  EXPECT_EQ(random.NextRandom(), first[1]);
  EXPECT_EQ(random.NextRandom(), first[2]);
}

// A pause's reseeds in one go: as many reads as single reseeds, the same draws after them, and
// nothing for a count of none.
TEST(RandomSourceTest, ManyReseedsInOneGoAreAsManySingleOnes) {
  for (const std::int32_t count : {0, 1, 2, 199'999}) {
    SCOPED_TRACE(count);
    testing::CountingClock one_by_one_clock(1'000, 3);
    testing::CountingClock in_one_go_clock(1'000, 3);
    RandomSource one_by_one(one_by_one_clock);
    RandomSource in_one_go(in_one_go_clock);
    one_by_one.NextRandom();
    in_one_go.NextRandom();
    for (std::int32_t i = 0; i < count; ++i) one_by_one.Reseed();
    in_one_go.Reseed(count);
    EXPECT_EQ(in_one_go_clock.reads, one_by_one_clock.reads);
    EXPECT_EQ(in_one_go.reseeds(), static_cast<std::uint64_t>(count));
    for (int draw = 0; draw < 3; ++draw) EXPECT_EQ(in_one_go.NextRandom(), one_by_one.NextRandom());
  }
  testing::CountingClock clock;
  RandomSource random(clock);
  const std::uint64_t reads = clock.reads;
  random.Reseed(-5);
  EXPECT_EQ(clock.reads, reads);
  EXPECT_EQ(random.reseeds(), 0u);
}

TEST(RandomSourceTest, NeighbouringClockReadingsGiveUnrelatedValues) {
  std::set<float> firsts;
  for (std::int64_t ns = 0; ns < 1000; ++ns) {
    FixedClock clock(ns);
    RandomSource random(clock);
    random.Reseed();
    firsts.insert(random.NextRandom());
  }
  EXPECT_GT(firsts.size(), 990u);
}

// The draws that follow a reseed at a given time of day, as 24-bit integers. A run replayed with
// a fixed clock must draw these for as long as traces are compared, whatever the generator does
// inside; they were taken from the generator that mixed the time in at every reseed.
TEST(RandomSourceTest, DrawsAfterAReseedAreTheOnesARunHasAlwaysDrawn) {
  struct Case {
    std::int64_t nanoseconds;
    std::uint32_t draws[4];
  };
  constexpr Case kCases[] = {
      {0, {8230876, 460662, 13211773, 4596619}},
      {1, {5537577, 12242257, 9077040, 14076604}},
      {999'999'999, {6756220, 7321534, 7134323, 74853}},
      {43'200'000'000'000, {14952426, 4648348, 5280014, 6092318}},
      {45'296'500'000'000, {7937030, 9140648, 2049751, 6504001}},
      {86'399'999'999'999, {14047362, 10527990, 4639176, 5726092}},
      {12'345'678'901'234, {11159828, 15593121, 7520496, 249391}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.nanoseconds);
    // Reached three ways: a fixed clock; a clock that moves on after each read, with draws and
    // reseeds between; a fixed clock reseeded many times without a draw.
    FixedClock fixed(c.nanoseconds);
    RandomSource fresh(fixed);
    fresh.Reseed();
    testing::CountingClock moving(c.nanoseconds - 2, 1);
    RandomSource interleaved(moving);  // reads c - 2
    interleaved.NextRandom();
    interleaved.Reseed();  // reads c - 1
    interleaved.NextRandom();
    interleaved.Reseed();  // reads c; the clock is at c + 1 from here on
    RandomSource repeated(fixed);
    for (int i = 0; i < 5; ++i) repeated.Reseed();
    for (std::uint32_t expected : c.draws) {
      EXPECT_EQ(fresh.NextRandom() * 16777216.0f, static_cast<float>(expected));
      EXPECT_EQ(interleaved.NextRandom() * 16777216.0f, static_cast<float>(expected));
      EXPECT_EQ(repeated.NextRandom() * 16777216.0f, static_cast<float>(expected));
    }
  }
}

}  // namespace
}  // namespace twilk
