// The click handler against a recording surface and a fake clock: order of operations, geometry,
// reseed counts, the end test, and how errors stop a run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "animation/exclamation_schedule.h"
#include "animation/on_click.h"
#include "support/fakes.h"

namespace twilk {
namespace {

using testing::Call;
using testing::Op;
using testing::RecordingSurface;

// Each cycle's pause reseeds the generator this many times; the reseed counts in the tests below
// are built from it.
constexpr std::uint64_t kReseedsPerPause = 199'999;

// Keeps the recorded calls of one kind in the order they were made. The tests pair the i-th circle
// with the i-th sample and the i-th text by index, so the order matters. It returns an empty
// vector when no call of that kind was made.
std::vector<Call> CallsOf(const std::vector<Call>& calls, Op op) {
  std::vector<Call> picked;
  for (const Call& call : calls) {
    if (call.op == op) picked.push_back(call);
  }
  return picked;
}

// The four NextRandom values of one cycle, in the order they are drawn: u1 and u2 are added to the
// surface's half width and half height, and u3 and u4 are subtracted from that centre to place the
// circle.
struct Draws {
  float u1, u2, u3, u4;
};

// The four values a cycle draws after the generator was last seeded from `nanoseconds`.
Draws DrawsAfterSeed(std::int64_t nanoseconds) {
  FixedClock clock(nanoseconds);
  RandomSource random(clock);
  // The fixed clock returns the same value on every read, so the constructor's read makes no
  // difference and the seed is exactly `nanoseconds`.
  random.Reseed();
  Draws draws{};
  draws.u1 = random.NextRandom();
  draws.u2 = random.NextRandom();
  draws.u3 = random.NextRandom();
  draws.u4 = random.NextRandom();
  return draws;
}

TEST(OnClickTest, EachCycleSamplesDrawsPausesPrintsAndTestsTheWidthInThatOrder) {
  RecordingSurface surface(1016, 741);
  FixedClock clock(43'200'000'000'000);
  RandomSource random(clock);
  const auto run = OnClick(surface, random);
  ASSERT_TRUE(run.ok());
  EXPECT_EQ(run.value().cycles, 331);
  EXPECT_EQ(run.value().last_radius, 662);

  // With a clock that stands still every cycle draws the same four values.
  const Draws u = DrawsAfterSeed(43'200'000'000'000);
  // The centre is worked out in double and then narrowed to float, so the rounding here has to
  // match the run's exactly for the EXPECT_EQ checks to pass. For example, 1016 / 2.0 is 508, plus
  // u1.
  const float centre_x = static_cast<float>(static_cast<double>(u.u1) + 1016 / 2.0);
  const float centre_y = static_cast<float>(static_cast<double>(u.u2) + 741 / 2.0);

  // `at` walks the whole call log in order. Each cycle's calls must follow one another with
  // nothing in between, and the check after the loop makes sure nothing is left over.
  std::size_t at = 0;
  for (int cycle = 1; cycle <= 331; ++cycle) {
    SCOPED_TRACE(cycle);
    // The radius grows by 2 each cycle, so cycle 331 draws radius 662, which is the run's
    // last_radius.
    const int radius = 2 * cycle;
    ASSERT_EQ(surface.calls.at(at++).op, Op::SurfaceWidth);
    ASSERT_EQ(surface.calls.at(at++).op, Op::SurfaceHeight);
    const Call& sample = surface.calls.at(at++);
    ASSERT_EQ(sample.op, Op::ColourAt);
    // The colour is sampled 4 past the radius on the x axis, at the centre's height before u4 is
    // taken off.
    EXPECT_EQ(sample.x, static_cast<float>(radius + 4));
    EXPECT_EQ(sample.y, centre_y);
    const Call& circle = surface.calls.at(at++);
    ASSERT_EQ(circle.op, Op::DrawCircle);
    EXPECT_EQ(circle.radius, static_cast<float>(radius));
    EXPECT_EQ(circle.x, centre_x - u.u3);
    EXPECT_EQ(circle.y, centre_y - u.u4);
    // The draws are small, so each circle lands within a pixel of the surface's middle, (508,
    // 370.5).
    EXPECT_LT(std::fabs(circle.x - 508.0f), 1.0f);
    EXPECT_LT(std::fabs(circle.y - 370.5f), 1.0f);
    // The circle is filled with exactly the colour that the one sample returned.
    EXPECT_EQ(circle.colour, RecordingSurface::SampleColour(sample.x, sample.y));
    // Rows print in schedule order, and only those that RowPrints accepts at this cycle's radius.
    for (const ExclamationRow& row : ExclamationSchedule) {
      if (!RowPrints(row, radius)) continue;
      const Call& text = surface.calls.at(at++);
      ASSERT_EQ(text.op, Op::PrintText);
      EXPECT_EQ(text.text, row.text);
      EXPECT_EQ(text.ending, row.ending);
    }
    // This third width read, after the prints, is the test that decides whether the run ends.
    ASSERT_EQ(surface.calls.at(at++).op, Op::SurfaceWidth);
  }
  EXPECT_EQ(at, surface.calls.size());
}

TEST(OnClickTest, ReseedsOnceAtTheStartAnd199999TimesPerCycleAndDrawsFromTheLastReseed) {
  RecordingSurface surface(40, 30);
  // Each read advances the clock by 1, so every reseed gets a different seed.
  testing::CountingClock clock(/*start=*/1'000, /*step=*/1);
  RandomSource random(clock);
  // Building the RandomSource already read the clock once, so that read is left out and only the
  // run's reads are counted.
  const std::uint64_t reads_before = clock.reads;
  const auto run = OnClick(surface, random);
  ASSERT_TRUE(run.ok());
  ASSERT_EQ(run.value().cycles, 14);
  // One reseed at the start plus one pause per cycle: 1 + 14 × 199,999 = 2,799,987. Each reseed
  // reads the clock once.
  EXPECT_EQ(clock.reads - reads_before, 1 + 14 * kReseedsPerPause);
  EXPECT_EQ(random.reseeds(), 1 + 14 * kReseedsPerPause);

  // The run's first reseed read 1000 + 1 (the constructor read 1000); cycle k+1 draws from the
  // last reseed of cycle k's pause.
  const auto circles = CallsOf(surface.calls, Op::DrawCircle);
  for (int cycle : {1, 2, 14}) {
    // Cycle 1 draws from seed 1,001. Cycle 2 draws from the last reseed of cycle 1's pause: 1,001
    // + 199,999 = 201,000.
    const std::int64_t seed = 1'001 + static_cast<std::int64_t>((cycle - 1) * kReseedsPerPause);
    const Draws u = DrawsAfterSeed(seed);
    // 20.0 is half of this surface's width of 40.
    const float centre_x = static_cast<float>(static_cast<double>(u.u1) + 20.0);
    EXPECT_EQ(circles[static_cast<std::size_t>(cycle - 1)].x, centre_x - u.u3) << "cycle " << cycle;
  }
}

TEST(OnClickTest, EndsAfterTheFirstRadiusStrictlyAboveSixtyFivePercentOfTheWidth) {
  struct Case {
    float width;
    int cycles;
    int last_radius;
  };
  // The bound is 0.65 × width, and the run stops only once the radius is strictly above it. At
  // width 40 the bound is 26, so the run goes on until radius 28 in cycle 14.
  const Case cases[] = {
      {0, 1, 2},      // the first cycle always runs
      {3, 1, 2},      // 1.95 < 2
      {3.08f, 2, 4},  // 2.002 > 2: one more cycle
      {40, 14, 28},   // radius 26 equals the bound and does not end the run
      {41, 14, 28},   // 26.65
      {1016, 331, 662},
  };
  for (const Case& c : cases) {
    RecordingSurface surface(c.width, 10);
    FixedClock clock(0);
    RandomSource random(clock);
    const auto run = OnClick(surface, random);
    ASSERT_TRUE(run.ok()) << c.width;
    EXPECT_EQ(run.value().cycles, c.cycles) << c.width;
    EXPECT_EQ(run.value().last_radius, c.last_radius) << c.width;
    // Each cycle draws exactly one circle.
    EXPECT_EQ(CallsOf(surface.calls, Op::DrawCircle).size(), static_cast<std::size_t>(c.cycles));
  }
}

TEST(OnClickTest, TheFirstCycleOfANarrowSurfacePrintsAllSevenRows) {
  // At width 3 the run ends after its first cycle, at radius 2, so every text recorded comes from
  // that cycle.
  RecordingSurface surface(3, 741);
  FixedClock clock(0);
  RandomSource random(clock);
  ASSERT_TRUE(OnClick(surface, random).ok());
  const auto texts = CallsOf(surface.calls, Op::PrintText);
  ASSERT_EQ(texts.size(), 7u);
  // The seven rows come out in schedule order.
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i].text, ExclamationSchedule[i].text);
}

TEST(OnClickTest, AFailedOperationStopsTheRunAtOnceWithItsError) {
  struct Case {
    const char* name;
    Op op;
    int nth;
  };
  const Case cases[] = {
      {"width at the start of the first cycle", Op::SurfaceWidth, 1},
      {"height", Op::SurfaceHeight, 1},
      {"sampling in the second cycle", Op::ColourAt, 2},
      {"the third circle", Op::DrawCircle, 3},
      {"the first text", Op::PrintText, 1},
      {"the fifth text", Op::PrintText, 5},
      {"width for the end test", Op::SurfaceWidth, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSurface surface(1016, 741);
    const RunError failure{480, std::string("failure in ") + c.name};
    // The nth call of this kind, counted per kind, returns the failure instead of doing its work.
    surface.FailOn(c.op, c.nth, failure);
    FixedClock clock(0);
    RandomSource random(clock);
    const auto run = OnClick(surface, random);
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(run.error(), failure);
    ASSERT_FALSE(surface.calls.empty());
    // The failed call is still recorded, and it must be the last call of all.
    EXPECT_EQ(surface.calls.back().op, c.op) << "nothing may follow the failed call";
    // Exactly nth calls of this kind were made: the earlier ones succeeded and none came after the
    // failure.
    EXPECT_EQ(CallsOf(surface.calls, c.op).size(), static_cast<std::size_t>(c.nth));
  }
}

TEST(OnClickTest, NonFiniteSizesAreRunTimeErrorsBeforeAnythingIsDrawn) {
  struct Case {
    float width, height;
    int number;
  };
  // NaN in either dimension maps to kInvalidArgument; an infinite width of either sign, or an
  // infinite height, maps to kOverflow.
  const Case cases[] = {
      {NAN, 741, error::kInvalidArgument},
      {INFINITY, 741, error::kOverflow},
      {-INFINITY, 741, error::kOverflow},
      {1016, NAN, error::kInvalidArgument},
      {1016, INFINITY, error::kOverflow},
  };
  for (const Case& c : cases) {
    RecordingSurface surface(c.width, c.height);
    FixedClock clock(0);
    RandomSource random(clock);
    const auto run = OnClick(surface, random);
    ASSERT_FALSE(run.ok()) << c.width << "x" << c.height;
    EXPECT_EQ(run.error().number, c.number) << c.width << "x" << c.height;
    // The size check comes before any drawing, so no circle is recorded.
    EXPECT_TRUE(CallsOf(surface.calls, Op::DrawCircle).empty());
  }
}

TEST(OnClickTest, AWidthThatBecomesNonFiniteMidRunStopsItAtTheEndTest) {
  RecordingSurface surface(1016, 741);
  // After the first circle the window reports a width that cannot be multiplied out.
  FixedClock clock(0);
  RandomSource random(clock);
  // Passes every call through to the recording surface, except that width turns into NaN once a
  // circle has been drawn. The opening width read is therefore finite, and the end-test read is
  // not.
  struct NanAfterFirstCircle final : DrawingSurface {
    RecordingSurface* inner;
    bool drawn = false;
    // The inner surface is never set to fail here, so calling value() on its width is always
    // valid.
    Result<float> SurfaceWidth() override { return drawn ? NAN : inner->SurfaceWidth().value(); }
    Result<float> SurfaceHeight() override { return inner->SurfaceHeight(); }
    Result<Colour> ColourAt(float x, float y) override { return inner->ColourAt(x, y); }
    Status DrawCircle(float cx, float cy, float r, Colour c) override {
      drawn = true;
      return inner->DrawCircle(cx, cy, r, c);
    }
    Status PrintText(std::string_view t, TextEnding e) override { return inner->PrintText(t, e); }
    Result<float> TextWidth(std::string_view t) override { return inner->TextWidth(t); }
    PrintPosition CurrentPrintPosition() const override { return inner->CurrentPrintPosition(); }
  } flaky;
  // Must be set before the run; the inner surface still records every call.
  flaky.inner = &surface;
  const auto run = OnClick(flaky, random);
  ASSERT_FALSE(run.ok());
  EXPECT_EQ(run.error().number, error::kInvalidArgument);
  // The run had already drawn one circle and printed all seven rows when the NaN end test stopped
  // it, with the same kInvalidArgument that NaN sizes give at the start.
  EXPECT_EQ(CallsOf(surface.calls, Op::DrawCircle).size(), 1u);
  EXPECT_EQ(CallsOf(surface.calls, Op::PrintText).size(), 7u);
}

// Writes down what it hears, with the reseeds made so far, and can refuse one event.
class HearingObserver final : public RunObserver {
 public:
  // Keeps a pointer to `random`, which must outlive the observer.
  explicit HearingObserver(const RandomSource& random) : random_(&random) {}
  Status CycleBegins(int cycle) override { return Heard("begins " + std::to_string(cycle)); }
  Status CircleDrawn(const CircleReport& c) override {
    circles.push_back(c);
    return Heard("circle " + std::to_string(c.cycle) + " r" + std::to_string(c.radius));
  }
  Status PauseOver(int cycle) override { return Heard("pause " + std::to_string(cycle)); }
  Status RowPrinted(const RowReport& r) override {
    rows.push_back(r);
    return Heard("row " + std::to_string(r.cycle) + "." + std::to_string(r.row));
  }
  Status RunEnds(const RunSummary& s) override { return Heard("ends " + std::to_string(s.cycles)); }

  std::vector<std::string> heard;
  std::vector<std::uint64_t> reseeds;
  std::vector<CircleReport> circles;
  std::vector<RowReport> rows;
  // The event name whose Heard call returns an error instead of success.
  std::string refuse;

 private:
  // Records the event together with how many reseeds have happened by then, so the tests can see
  // where in the cycle each event falls.
  Status Heard(std::string what) {
    heard.push_back(what);
    reseeds.push_back(random_->reseeds());
    // The run must pass this error on to its caller.
    if (what == refuse) return RunError{57, "refused"};
    return {};
  }
  const RandomSource* random_;
};

TEST(OnClickTest, AnObserverHearsEachStepAsItHappens) {
  // 60 wide: twenty cycles (radius 40 is the first past 39); every row prints at radius 2.
  RecordingSurface surface(60, 30);
  FixedClock clock(1'000);
  RandomSource random(clock);
  HearingObserver observer(random);
  const auto run = OnClick(surface, random, &observer);
  ASSERT_TRUE(run.ok());
  ASSERT_EQ(run.value().cycles, 20);
  // 0.65 × 60 = 39, so radius 40 in cycle 20 is the first radius above the bound.
  EXPECT_EQ(CyclesOfARun(60), 20);

  // Per cycle: begins, circle, pause, the rows, in that order; then the end.
  std::vector<std::string> expected;
  // The total number of rows printed over the whole run.
  std::size_t rows = 0;
  for (int cycle = 1; cycle <= 20; ++cycle) {
    expected.push_back("begins " + std::to_string(cycle));
    expected.push_back("circle " + std::to_string(cycle) + " r" + std::to_string(2 * cycle));
    expected.push_back("pause " + std::to_string(cycle));
    for (std::size_t row = 0; row < ExclamationSchedule.size(); ++row) {
      if (!RowPrints(ExclamationSchedule[row], 2 * cycle)) continue;
      // Row numbers in the reports count from 1, which is why the check further down subtracts 1
      // to index the schedule.
      expected.push_back("row " + std::to_string(cycle) + "." + std::to_string(row + 1));
      ++rows;
    }
  }
  expected.push_back("ends 20");
  EXPECT_EQ(observer.heard, expected);
  // The circle is heard before its pause, the pause's end after all of it.
  EXPECT_EQ(observer.reseeds[1], 1u);
  EXPECT_EQ(observer.reseeds[2], 1u + kReseedsPerPause);

  // What it hears is what the surface was asked to do.
  const std::vector<Call> circles = CallsOf(surface.calls, Op::DrawCircle);
  const std::vector<Call> samples = CallsOf(surface.calls, Op::ColourAt);
  const std::vector<Call> texts = CallsOf(surface.calls, Op::PrintText);
  ASSERT_EQ(observer.circles.size(), circles.size());
  for (std::size_t i = 0; i < circles.size(); ++i) {
    EXPECT_EQ(observer.circles[i].centre_x, circles[i].x);
    EXPECT_EQ(observer.circles[i].centre_y, circles[i].y);
    EXPECT_EQ(observer.circles[i].colour, circles[i].colour);
    // There is one sample per cycle, so sample i belongs to circle i.
    EXPECT_EQ(observer.circles[i].sample_x, samples[i].x);
    EXPECT_EQ(observer.circles[i].sample_y, samples[i].y);
  }
  ASSERT_EQ(observer.rows.size(), rows);
  ASSERT_EQ(texts.size(), rows);
  for (std::size_t i = 0; i < rows; ++i) {
    EXPECT_EQ(observer.rows[i].text, texts[i].text);
    EXPECT_EQ(observer.rows[i].text, ExclamationSchedule[observer.rows[i].row - 1].text);
    // The reported width is the number of characters times the fixed cell width.
    EXPECT_EQ(observer.rows[i].width, static_cast<float>(texts[i].text.size() * testing::FixedCellFace::kCellWidth));
  }
}

TEST(OnClickTest, AnObserversErrorStopsTheRunThere) {
  // Refusing "ends 20" shows that even a run that reaches its end reports the observer's error.
  for (const std::string refuse : {"begins 2", "circle 1 r2", "pause 3", "row 1.4", "ends 20"}) {
    SCOPED_TRACE(refuse);
    RecordingSurface surface(60, 30);
    FixedClock clock(1'000);
    RandomSource random(clock);
    HearingObserver observer(random);
    observer.refuse = refuse;
    const auto run = OnClick(surface, random, &observer);
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(run.error(), (RunError{57, "refused"}));
    // Nothing more is heard after the refused event.
    EXPECT_EQ(observer.heard.back(), refuse);
  }
}

}  // namespace
}  // namespace twilk
