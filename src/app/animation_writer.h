// A run as an animated WebP: AnimationWriter encodes the chosen cycles one frame at a time as the
// run reaches the end of each, so that memory holds the encoder's working frames and the
// compressed result, never the whole run's pixels.
#pragma once

#include <cstdio>
#include <memory>

#include "surface/pixel_buffer.h"

namespace twilk {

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
