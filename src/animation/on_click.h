// OnClick: the click handler's run of concentric circles, pauses and exclamations.
#pragma once

#include "surface/drawing_surface.h"
#include "surface/random_source.h"

namespace twilk {

struct RunSummary {
  int cycles = 0;
  int last_radius = 0;
};

// One run, to completion. The first error from the surface, or from the run's own arithmetic,
// stops it at once and is returned for the fatal-error path; nothing is drawn after it.
Result<RunSummary> OnClick(DrawingSurface& surface, RandomSource& random);

}  // namespace twilk
