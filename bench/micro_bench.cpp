// One operation at a time: the clock that Reseed reads, the bare precise real-time clock read as the
// yardstick, the random source, a careless generator for contrast, and the surface's calls as a run
// makes them (window size, the window's picture and font, text masks already cached).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <random>

#include "animation/exclamation_schedule.h"
#include "platform/platform.h"
#include "support/fixtures.h"
#include "surface/random_source.h"

namespace twilk::bench {
namespace {

// The clock as RandomSource sees it: through the base class, so the call stays virtual.
TimeOfDayClock& Laundered(TimeOfDayClock& clock) {
  TimeOfDayClock* pointer = &clock;
  benchmark::DoNotOptimize(pointer);
  return *pointer;
}

// The read alone, as a reseed makes it: into place, no arithmetic.
void BM_ReseedClockRead(benchmark::State& state) {
  const std::unique_ptr<Resources> resources = OpenResources();
  TimeOfDayClock& clock = Laundered(resources->Clock());
  ClockReading reading;
  for (auto _ : state) {
    clock.Read(reading);
    benchmark::DoNotOptimize(reading);
  }
}
BENCHMARK(BM_ReseedClockRead);

// The yardstick: the bare call, nothing around it.
void BM_PreciseClockRead(benchmark::State& state) {
  timespec now{};
  for (auto _ : state) {
    clock_gettime(CLOCK_REALTIME, &now);
    benchmark::DoNotOptimize(now);
  }
}
BENCHMARK(BM_PreciseClockRead);

// For comparison only: the kernel's coarse real-time clock, ticking once a scheduler tick.
void BM_CoarseClockRead(benchmark::State& state) {
  timespec now{};
  for (auto _ : state) {
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    benchmark::DoNotOptimize(now);
  }
}
BENCHMARK(BM_CoarseClockRead);

void BM_Reseed(benchmark::State& state) {
  const std::unique_ptr<Resources> resources = OpenResources();
  RandomSource random(Laundered(resources->Clock()));
  for (auto _ : state) {
    random.Reseed();
    benchmark::DoNotOptimize(random);
  }
}
BENCHMARK(BM_Reseed);

void BM_NextRandom(benchmark::State& state) {
  const std::unique_ptr<Resources> resources = OpenResources();
  RandomSource random(Laundered(resources->Clock()));
  for (auto _ : state) benchmark::DoNotOptimize(random.NextRandom());
}
BENCHMARK(BM_NextRandom);

// The first draw after a reseed: the reading becomes a time of day and is mixed in here, once,
// instead of at each of the pause's reseeds.
void BM_ReseedThenDraw(benchmark::State& state) {
  const std::unique_ptr<Resources> resources = OpenResources();
  RandomSource random(Laundered(resources->Clock()));
  for (auto _ : state) {
    random.Reseed();
    benchmark::DoNotOptimize(random.NextRandom());
  }
}
BENCHMARK(BM_ReseedThenDraw);

// What a careless reseed costs: a Mersenne Twister built afresh from the standard clock each time.
void BM_NaiveReseed(benchmark::State& state) {
  for (auto _ : state) {
    std::mt19937 engine(static_cast<std::mt19937::result_type>(
        std::chrono::system_clock::now().time_since_epoch().count()));
    benchmark::DoNotOptimize(engine);
  }
}
BENCHMARK(BM_NaiveReseed);

void BM_ColourAt(benchmark::State& state) {
  Scene scene;
  auto surface = scene.NewSurface(nullptr);
  // The run samples along the centre row, moving right by two pixels a cycle.
  const float y = static_cast<float>(scene.height()) / 2;
  const int span = scene.width() * 2 / 3;
  int x = 6;
  for (auto _ : state) {
    benchmark::DoNotOptimize(surface->ColourAt(static_cast<float>(x), y));
    x = x + 2 < span ? x + 2 : 6;
  }
}
BENCHMARK(BM_ColourAt);

void BM_DrawCircle(benchmark::State& state) {
  Scene scene;
  NullSink sink;
  auto surface = scene.NewSurface(&sink);
  const float radius = static_cast<float>(state.range(0));
  const float cx = static_cast<float>(scene.width()) / 2;
  const float cy = static_cast<float>(scene.height()) / 2;
  std::int32_t colour = 0x102030;
  for (auto _ : state) {
    Check(surface->DrawCircle(cx, cy, radius, Colour(colour)), "drawing a circle");
    colour ^= 0x00FFFFFF;
  }
  state.counters["rects"] = benchmark::Counter(static_cast<double>(sink.rects()), benchmark::Counter::kAvgIterations);
}
// 660 is the last ring of a run at the window's size: it lies wholly outside the client area, as
// every ring past the corners' distance (about 628) does. 360 is the largest ring wholly inside.
BENCHMARK(BM_DrawCircle)->Arg(2)->Arg(360)->Arg(660);

// Each row of the schedule, printed from the left margin at mid height: the widest a print gets.
void BM_PrintText(benchmark::State& state) {
  Scene scene;
  NullSink sink;
  auto surface = scene.NewSurface(&sink);
  const ExclamationRow& row = ExclamationSchedule[static_cast<std::size_t>(state.range(0))];
  const float y = static_cast<float>(scene.height()) / 2;
  Scene::MovePrintPosition(*surface, 0, y);
  Check(surface->PrintText(row.text, row.ending), "printing");  // renders and caches the mask, as a run does
  for (auto _ : state) {
    Scene::MovePrintPosition(*surface, 0, y);
    Check(surface->PrintText(row.text, row.ending), "printing");
  }
  state.SetLabel(std::string(row.text.substr(row.text.find_first_not_of(' '))));
}
BENCHMARK(BM_PrintText)->DenseRange(0, static_cast<int>(ExclamationSchedule.size()) - 1);

}  // namespace
}  // namespace twilk::bench

BENCHMARK_MAIN();
