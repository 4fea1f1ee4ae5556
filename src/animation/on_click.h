// OnClick: the click handler's run of concentric circles, pauses and exclamations, and what it
// tells whoever listens to it.
#pragma once

#include <string_view>

#include "surface/drawing_surface.h"
#include "surface/random_source.h"

namespace twilk {

struct RunSummary {
  int cycles = 0;
  int last_radius = 0;
};

// How many cycles a run on a surface this wide makes: it ends with the first circle whose radius
// passes 65 % of the width, the radius growing by 2 a cycle.
int CyclesOfARun(float width);

// A cycle's circle, as drawn.
struct CircleReport {
  int cycle = 0;  // from 1
  int radius = 0;
  float centre_x = 0;
  float centre_y = 0;
  float sample_x = 0;  // where its colour was read
  float sample_y = 0;
  Colour colour;
};

// A row of the schedule, as printed.
struct RowReport {
  int cycle = 0;
  int row = 0;  // from 1, in ExclamationSchedule's order
  std::string_view text;
  TextEnding ending = EndsLine;
  PrintPosition at;  // where it began
  float width = 0;
};

// Listens to a run. An error it returns stops the run like the surface's own.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  virtual Status CycleBegins(int /*cycle*/) { return {}; }
  virtual Status CircleDrawn(const CircleReport& /*circle*/) { return {}; }
  // The pause between the circle and the texts is over.
  virtual Status PauseOver(int /*cycle*/) { return {}; }
  virtual Status RowPrinted(const RowReport& /*row*/) { return {}; }
  virtual Status RunEnds(const RunSummary& /*summary*/) { return {}; }
};

// One run, to completion. The first error from the surface, or from the run's own arithmetic,
// stops it at once and is returned for the fatal-error path; nothing is drawn after it. `observer`
// (optional) hears what the run does as it does it; the pause's loop of reseeds has no call in it.
Result<RunSummary> OnClick(DrawingSurface& surface, RandomSource& random, RunObserver* observer = nullptr);

}  // namespace twilk
