// Whole runs of the click's animation at the window's size (1016 x 741), headless: the real
// OnClick on a RasterSurface with the window's picture and font, presenting to nowhere. The timing
// decorator splits each run into the surface's work and the pause; both are set against 199,999
// reads of the precise real-time clock measured in the same process just before and after.
#include <benchmark/benchmark.h>

#include "support/fixtures.h"
#include "support/run_measure.h"

namespace twilk::bench {
namespace {

void BM_RunHeadless(benchmark::State& state) {
  Scene scene;
  RunFigures figures;
  for (auto _ : state) {
    state.PauseTiming();
    NullSink sink;
    auto surface = scene.NewSurface(&sink);
    state.ResumeTiming();
    figures = MeasureRun(*surface);
  }
  ReportRun(state, figures);
}
BENCHMARK(BM_RunHeadless)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace twilk::bench

BENCHMARK_MAIN();
