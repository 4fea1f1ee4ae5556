/*
 * Runs one click's animation: each cycle draws a circle of growing radius in a colour sampled from
 * the surface, pauses by reseeding, then prints the exclamations that radius selects. The run ends
 * once the radius passes 65 % of the width. The first failure from the surface, the float
 * arithmetic or the observer is returned at once.
 */
#include "animation/on_click.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "animation/exclamation_schedule.h"

namespace twilk {
namespace {

// The radius starts at 0 and grows by this each cycle, so cycle n draws radius 2n.
constexpr std::int32_t kRadiusStep = 2;
constexpr std::int32_t kSampleOffset = 4;
// The pause counter runs from 1 to this, one reseed per step: 199,999 reseeds.
constexpr std::int32_t kPauseEnd = 200000;
constexpr std::int32_t kPauseReseeds = kPauseEnd - 1;
constexpr double kEndFraction = 0.65;

// A double result stored in single precision; overflow and invalid results are run-time errors.
Result<float> ToSingle(double value) {
  // Infinity passes the NaN test but fails the FLT_MAX one, so it and any finite value too large
  // for a float both give Overflow.
  if (std::isnan(value)) return error::InvalidArgument();
  if (std::fabs(value) > FLT_MAX) return error::Overflow();
  return static_cast<float>(value);
}

Result<float> Difference(float minuend, float subtrahend) {
  const float difference = minuend - subtrahend;
  if (std::isnan(difference)) return error::InvalidArgument();
  if (std::isinf(difference)) return error::Overflow();
  return difference;
}

Result<float> Centre(float extent, float offset) {
  return ToSingle(static_cast<double>(offset) + static_cast<double>(extent) / 2.0);
}

}  // namespace

int CyclesOfARun(float width) {
  // Cycle n ends the run when 2n > width × 0.65, so the count is that bound over 2, rounded down,
  // plus one. Width 640 gives 416 / 2 = 208, so 209 cycles. A bound that is an exact multiple of 2
  // needs the extra cycle too, because equality does not end the run.
  return static_cast<int>(std::floor(static_cast<double>(width) * kEndFraction / kRadiusStep)) + 1;
}

Result<RunSummary> OnClick(DrawingSurface& surface, RandomSource& random, RunObserver* observer) {
  random.Reseed();
  std::int32_t radius = 0;
  RunSummary summary;

  for (;;) {
    const int cycle = summary.cycles + 1;
    if (observer != nullptr) {
      if (Status heard = observer->CycleBegins(cycle); !heard.ok()) return heard.error();
    }
    const auto width = surface.SurfaceWidth();
    if (!width.ok()) return width.error();
    // A cycle makes four NextRandom calls in a fixed order: centre x, centre y, offset x, offset
    // y. Reordering them changes which draw feeds which coordinate.
    const auto centre_x = Centre(width.value(), random.NextRandom());
    if (!centre_x.ok()) return centre_x.error();

    const auto height = surface.SurfaceHeight();
    if (!height.ok()) return height.error();
    const auto centre_y = Centre(height.value(), random.NextRandom());
    if (!centre_y.ok()) return centre_y.error();

    // The guard leaves room for both the step and the sample offset added below, so neither radius
    // + 2 nor radius + 4 can overflow.
    if (radius > std::numeric_limits<std::int32_t>::max() - kRadiusStep - kSampleOffset) return error::Overflow();
    radius += kRadiusStep;

    // The offsets are used as drawn: below one unit, not scaled.
    const float offset_x = random.NextRandom();
    const float offset_y = random.NextRandom();

    // Sampled from the left edge, not from the centre: the colours sweep across the picture.
    const auto colour = surface.ColourAt(static_cast<float>(radius + kSampleOffset), centre_y.value());
    if (!colour.ok()) return colour.error();

    const auto circle_x = Difference(centre_x.value(), offset_x);
    if (!circle_x.ok()) return circle_x.error();
    const auto circle_y = Difference(centre_y.value(), offset_y);
    if (!circle_y.ok()) return circle_y.error();
    if (Status drawn = surface.DrawCircle(circle_x.value(), circle_y.value(), static_cast<float>(radius),
                                          colour.value());
        !drawn.ok()) {
      return drawn.error();
    }
    if (observer != nullptr) {
      const CircleReport circle{cycle, radius, circle_x.value(), circle_y.value(), static_cast<float>(radius + kSampleOffset),
                                centre_y.value(), colour.value()};
      if (Status heard = observer->CircleDrawn(circle); !heard.ok()) return heard.error();
    }

    // The pause is work, not waiting: a counted loop of reseeds from the clock, which the clock
    // makes in one go.
    random.Reseed(kPauseReseeds);
    if (observer != nullptr) {
      if (Status heard = observer->PauseOver(cycle); !heard.ok()) return heard.error();
    }

    if (Status printed = PrintExclamations(surface, radius, cycle, observer); !printed.ok()) return printed.error();

    ++summary.cycles;
    summary.last_radius = radius;

    const auto width_now = surface.SurfaceWidth();
    if (!width_now.ok()) return width_now.error();
    // The end test uses the width read again after the cycle, not the one read at its start.
    const double bound = static_cast<double>(width_now.value()) * kEndFraction;
    if (std::isnan(bound)) return error::InvalidArgument();
    if (std::isinf(bound)) return error::Overflow();
    if (radius > bound) {
      if (observer != nullptr) {
        if (Status heard = observer->RunEnds(summary); !heard.ok()) return heard.error();
      }
      return summary;
    }
  }
}

}  // namespace twilk
