/*
 * Measures one OnClick run. The precise-clock yardstick is timed before and after the run, and the
 * run goes through a TimingSurface so the surface's share can be split from the pause. ReportRun
 * then turns those totals into per-cycle counters and ratios, dividing by the cycle count that
 * MeasureRun recorded.
 */
#include "support/run_measure.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>

#include "animation/on_click.h"
#include "platform/platform.h"
#include "support/fixtures.h"
#include "support/timing_surface.h"
#include "surface/random_source.h"

namespace twilk::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

}  // namespace

double PauseYardstickNanoseconds() {
  std::array<double, 5> tries{};
  for (double& elapsed : tries) {
    timespec now{};
    const auto start = Clock::now();
    for (int i = 0; i < kPauseReseeds; ++i) {
      clock_gettime(CLOCK_REALTIME, &now);
      // DoNotOptimize keeps each read observable, so the loop cannot be dropped.
      benchmark::DoNotOptimize(now);
    }
    elapsed = Since(start);
  }
  // With five tries, the element at index 2 after nth_element is the median, so one or two
  // unusually slow or fast tries do not move the result.
  std::nth_element(tries.begin(), tries.begin() + tries.size() / 2, tries.end());
  return tries[tries.size() / 2];
}

RunFigures MeasureRun(DrawingSurface& surface) {
  RunFigures figures;
  const double yardstick_before = PauseYardstickNanoseconds();
  const std::unique_ptr<Resources> resources = OpenResources();
  RandomSource random(resources->Clock());
  TimingSurface timed(surface);
  // The stopwatch starts only after the resources and random source exist, so opening them is not
  // counted in run_ns.
  const auto start = Clock::now();
  auto run = OnClick(timed, random);
  figures.run_ns = Since(start);
  Check(run.status(), "running a click");
  figures.yardstick_ns = (yardstick_before + PauseYardstickNanoseconds()) / 2;
  figures.cycles = run.value().cycles;
  figures.work_ns = static_cast<double>(timed.TotalNanoseconds());
  figures.draw_ns = static_cast<double>(timed.Nanoseconds(Call::DrawCircle));
  figures.print_ns = static_cast<double>(timed.Nanoseconds(Call::PrintText));
  return figures;
}

void ReportRun(benchmark::State& state, const RunFigures& figures) {
  const double cycles = figures.cycles;
  // The pause is the run's time outside the surface's calls, per cycle: a run of 100 ms with 40 ms
  // of surface work over 50 cycles gives 1.2 ms of pause per cycle.
  const double pause_ns = (figures.run_ns - figures.work_ns) / cycles;
  const double work_ns = figures.work_ns / cycles;
  state.counters["cycles"] = cycles;
  state.counters["run_ms"] = figures.run_ns / 1e6;
  state.counters["pause_us"] = pause_ns / 1e3;
  state.counters["work_us"] = work_ns / 1e3;
  state.counters["draw_us"] = figures.draw_ns / cycles / 1e3;
  state.counters["print_us"] = figures.print_ns / cycles / 1e3;
  state.counters["yardstick_us"] = figures.yardstick_ns / 1e3;
  // The ratios the targets are stated in: per cycle, against 199,999 precise clock reads.
  state.counters["work_ratio"] = work_ns / figures.yardstick_ns;
  state.counters["pause_ratio"] = pause_ns / figures.yardstick_ns;
}

}  // namespace twilk::bench
