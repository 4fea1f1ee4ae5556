// A run as an animated WebP: CycleTap reports the end of each cycle while the run goes on, and
// AnimationWriter encodes the chosen cycles one frame at a time, so that memory holds the
// encoder's working frames and the compressed result, never the whole run's pixels.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>

#include "surface/drawing_surface.h"
#include "surface/pixel_buffer.h"

namespace twilk {

// Passes every operation through to the inner surface. A cycle ends with its texts, so cycle k is
// complete when the circle of cycle k + 1 begins: the tap calls `cycle_done(k, radius of k, false)`
// then, before that circle is drawn. The last cycle has no next circle: Finish, after the run,
// calls `cycle_done(last, its radius, true)`.
class CycleTap final : public DrawingSurface {
 public:
  using CycleDone = std::function<Status(int cycle, float radius, bool last)>;
  CycleTap(DrawingSurface& inner, CycleDone cycle_done);

  Status Finish();

  Result<float> SurfaceWidth() override { return inner_->SurfaceWidth(); }
  Result<float> SurfaceHeight() override { return inner_->SurfaceHeight(); }
  Result<Colour> ColourAt(float x, float y) override { return inner_->ColourAt(x, y); }
  Status DrawCircle(float cx, float cy, float radius, Colour colour) override;
  Status PrintText(std::string_view text, TextEnding ending) override { return inner_->PrintText(text, ending); }
  Result<float> TextWidth(std::string_view text) override { return inner_->TextWidth(text); }
  PrintPosition CurrentPrintPosition() const override { return inner_->CurrentPrintPosition(); }

 private:
  DrawingSurface* inner_;
  CycleDone cycle_done_;
  int cycle_ = 0;
  float radius_ = 0;
};

struct AnimationOptions {
  int every = 1;          // a frame for every Nth cycle, and always for the last one
  bool lossless = false;  // exact pixels; otherwise lossy at `quality`
  float quality = 75;     // 0 to 100
};

class AnimationWriter {
 public:
  // A run at the window's default width, 331 cycles, plays in ten seconds whatever `every` is.
  static constexpr double kMillisecondsPerCycle = 10000.0 / 331.0;
  // The finished picture stays a second before the animation starts again.
  static constexpr int kFinalHoldMilliseconds = 1000;
  static constexpr int kLargestSide = 16383;  // WebP's limit

  static Result<std::unique_ptr<AnimationWriter>> Create(int width, int height, AnimationOptions options);
  ~AnimationWriter();
  AnimationWriter(const AnimationWriter&) = delete;
  AnimationWriter& operator=(const AnimationWriter&) = delete;

  // Encodes `pixels` (the surface's size) as cycle `cycle`'s frame if the options choose it, or if
  // `last` says the run ended there.
  Status AddCycle(const PixelBuffer& pixels, int cycle, bool last);
  // The whole animation, once the last cycle is in. `name` is for the error message.
  Status Write(std::FILE* file, const char* name);

 private:
  struct Encoder;
  AnimationWriter(std::unique_ptr<Encoder> encoder, AnimationOptions options);
  int Timestamp(int cycle) const;

  std::unique_ptr<Encoder> encoder_;
  AnimationOptions options_;
  int first_cycle_ = 0;
  int last_cycle_ = 0;
};

}  // namespace twilk
