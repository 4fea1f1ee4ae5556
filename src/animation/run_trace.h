// TraceSurface: passes every operation through to the real surface and writes what the run did
// as JSON Lines: one "run" line, then a "circle" line per cycle and a "text" line per printed text.
// It lets a run be checked without looking at its pixels.
#pragma once

#include <cstdio>

#include "surface/drawing_surface.h"
#include "surface/random_source.h"

namespace twilk {

class TraceSurface final : public DrawingSurface {
 public:
  // `out` must stay open for the trace's life; reseeds are counted from the random source.
  TraceSurface(DrawingSurface& inner, const RandomSource& random, std::FILE* out);

  // Writes the "run" line; call once before the run.
  Status Begin(int line_height);
  // Whether every line reached the file.
  bool WriteFailed() const { return write_failed_; }

  Result<float> SurfaceWidth() override { return inner_->SurfaceWidth(); }
  Result<float> SurfaceHeight() override { return inner_->SurfaceHeight(); }
  Result<Colour> ColourAt(float x, float y) override;
  Status DrawCircle(float cx, float cy, float radius, Colour colour) override;
  Status PrintText(std::string_view text, TextEnding ending) override;
  Result<float> TextWidth(std::string_view text) override { return inner_->TextWidth(text); }
  PrintPosition CurrentPrintPosition() const override { return inner_->CurrentPrintPosition(); }

 private:
  void Write(int count);

  DrawingSurface* inner_;
  const RandomSource* random_;
  std::FILE* out_;
  std::uint64_t reseeds_at_start_ = 0;
  int cycle_ = 0;
  float sample_x_ = 0;
  float sample_y_ = 0;
  bool write_failed_ = false;
};

}  // namespace twilk
