// One OnClick run through a TimingSurface, with the fixed yardstick measured around it: the time
// of 199,999 reads of the precise real-time clock, the work a cycle's pause is made of.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "surface/drawing_surface.h"

namespace twilk::bench {

inline constexpr int kPauseReseeds = 199'999;

// Nanoseconds for kPauseReseeds reads of clock_gettime(CLOCK_REALTIME): the median of a few tries.
double PauseYardstickNanoseconds();

struct RunFigures {
  int cycles = 0;
  double run_ns = 0;        // the whole OnClick
  double work_ns = 0;       // inside the surface's calls: sample, draw, print, present
  double draw_ns = 0;       // DrawCircle alone, presenting included
  double print_ns = 0;      // PrintText alone, presenting included
  double yardstick_ns = 0;  // PauseYardstickNanoseconds(), before and after the run, averaged
};

// Runs one click's animation on `surface` with the system clock and measures it.
RunFigures MeasureRun(DrawingSurface& surface);

// Sets the run's counters on `state`: per-cycle figures in microseconds and the two ratios.
void ReportRun(benchmark::State& state, const RunFigures& figures);

}  // namespace twilk::bench
