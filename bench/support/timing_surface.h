// TimingSurface: passes every call through to another surface and adds up how long each kind of
// call took. Around a whole OnClick run, the surface's time is the cycle's work outside its pause
// (sampling, drawing, printing and presenting); the rest of the run is the pause.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "surface/drawing_surface.h"

namespace twilk::bench {

enum class Call { Size, ColourAt, DrawCircle, PrintText, TextWidth, kCount };

class TimingSurface final : public DrawingSurface {
 public:
  explicit TimingSurface(DrawingSurface& inner) : inner_(&inner) {}

  // Nanoseconds spent in calls of one kind, and in all of them.
  std::int64_t Nanoseconds(Call call) const { return nanoseconds_[Index(call)]; }
  std::int64_t TotalNanoseconds() const;
  std::int64_t Count(Call call) const { return counts_[Index(call)]; }
  void Clear();

  Result<float> SurfaceWidth() override;
  Result<float> SurfaceHeight() override;
  Result<Colour> ColourAt(float x, float y) override;
  Status DrawCircle(float cx, float cy, float radius, Colour colour) override;
  Status PrintText(std::string_view text, TextEnding ending) override;
  Result<float> TextWidth(std::string_view text) override;
  PrintPosition CurrentPrintPosition() const override { return inner_->CurrentPrintPosition(); }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t Index(Call call) { return static_cast<std::size_t>(call); }
  void Add(Call call, Clock::time_point start);

  DrawingSurface* inner_;
  std::array<std::int64_t, static_cast<std::size_t>(Call::kCount)> nanoseconds_{};
  std::array<std::int64_t, static_cast<std::size_t>(Call::kCount)> counts_{};
};

}  // namespace twilk::bench
