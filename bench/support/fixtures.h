// What the benchmarks draw on: the window's own picture, font and colours on a RasterSurface at
// the window's client size, as a run of the program has them.
#pragma once

#include <memory>
#include <span>

#include "platform/sdl/ttf_text_face.h"
#include "forms/form_description.h"
#include "surface/raster_surface.h"

namespace twilk::bench {

// Presents nothing: what drawing costs without a screen behind it.
class NullSink final : public DamageSink {
 public:
  Status Present(std::span<const Rect> rects) override {
    rects_ += static_cast<std::int64_t>(rects.size());
    return {};
  }
  std::int64_t rects() const { return rects_; }

 private:
  std::int64_t rects_ = 0;
};

class Scene {
 public:
  // Decodes the picture and opens the window's font; a failure ends the process with a message.
  Scene();
  ~Scene();

  const FormDescription& form() const { return form_; }
  int width() const { return form_.ClientWidthPixels(); }
  int height() const { return form_.ClientHeightPixels(); }
  // A fresh surface at the client size showing the picture, presenting to `sink` (may be null).
  std::unique_ptr<RasterSurface> NewSurface(DamageSink* sink);
  // Sets the print position to (x, y) without drawing anything.
  static void MovePrintPosition(RasterSurface& surface, float x, float y);

 private:
  FormDescription form_;
  PixelBuffer picture_;
  std::unique_ptr<TtfTextFace> face_;
};

// Exits with the error's description when `status` is not ok.
void Check(const Status& status, const char* what);

}  // namespace twilk::bench
