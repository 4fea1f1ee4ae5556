/*
 * Each surface call is timed on the steady clock from just before the forwarded call to just after
 * it. Add files the elapsed nanoseconds and a count under the call's kind, and width and height
 * share one kind. Results and statuses, failures included, are returned unchanged; Clear zeroes
 * both tallies.
 */
#include "support/timing_surface.h"

#include <numeric>

namespace twilk::bench {

// Starting from std::int64_t{0} keeps the sum in 64 bits.
std::int64_t TimingSurface::TotalNanoseconds() const {
  return std::accumulate(nanoseconds_.begin(), nanoseconds_.end(), std::int64_t{0});
}

void TimingSurface::Clear() {
  nanoseconds_.fill(0);
  counts_.fill(0);
}

// Index maps a Call to its array slot; kCount only sizes the arrays and is never recorded.
void TimingSurface::Add(Call call, Clock::time_point start) {
  const auto elapsed = Clock::now() - start;
  nanoseconds_[Index(call)] += std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
  ++counts_[Index(call)];
}

Result<float> TimingSurface::SurfaceWidth() {
  const auto start = Clock::now();
  auto width = inner_->SurfaceWidth();
  Add(Call::Size, start);
  return width;
}

Result<float> TimingSurface::SurfaceHeight() {
  const auto start = Clock::now();
  auto height = inner_->SurfaceHeight();
  Add(Call::Size, start);
  return height;
}

Result<Colour> TimingSurface::ColourAt(float x, float y) {
  const auto start = Clock::now();
  auto colour = inner_->ColourAt(x, y);
  Add(Call::ColourAt, start);
  return colour;
}

Status TimingSurface::DrawCircle(float cx, float cy, float radius, Colour colour) {
  const auto start = Clock::now();
  Status drawn = inner_->DrawCircle(cx, cy, radius, colour);
  Add(Call::DrawCircle, start);
  return drawn;
}

Status TimingSurface::PrintText(std::string_view text, TextEnding ending) {
  const auto start = Clock::now();
  Status printed = inner_->PrintText(text, ending);
  Add(Call::PrintText, start);
  return printed;
}

Result<float> TimingSurface::TextWidth(std::string_view text) {
  const auto start = Clock::now();
  auto width = inner_->TextWidth(text);
  Add(Call::TextWidth, start);
  return width;
}

}  // namespace twilk::bench
