// What the benchmarks draw on: the window's own picture, font and colours on a RasterSurface at
// the window's client size, as a run of the program has them.
#pragma once

#include <memory>
#include <span>

#include "forms/form_description.h"
#include "forms/form_loop.h"
#include "platform/platform.h"
#include "surface/raster_surface.h"

namespace twilk::bench {

// Presents nothing: what drawing costs without a screen behind it.
class NullSink final : public DamageSink {
 public:
  Status Present(const PixelBuffer&, std::span<const Rect> rects) override {
    rects_ += static_cast<std::int64_t>(rects.size());
    return {};
  }
  std::int64_t rects() const { return rects_; }

 private:
  std::int64_t rects_ = 0;
};

// A surface made from the window's description as the program makes it (its picture and font),
// at the client size.
class Surface {
 public:
  explicit Surface(std::unique_ptr<FormSurface> parts) : parts_(std::move(parts)) {}
  RasterSurface* operator->() { return &parts_->surface(); }
  RasterSurface& operator*() { return parts_->surface(); }

 private:
  std::unique_ptr<FormSurface> parts_;
};

class Scene {
 public:
  Scene();

  const FormDescription& form() const { return form_; }
  int width() const { return form_.ClientWidthPixels(); }
  int height() const { return form_.ClientHeightPixels(); }
  // A fresh surface showing the picture, presenting to `sink` (may be null); a failure ends the
  // process with a message.
  Surface NewSurface(DamageSink* sink);
  // Sets the print position to (x, y) without drawing anything.
  static void MovePrintPosition(RasterSurface& surface, float x, float y);

 private:
  FormDescription form_;
  std::unique_ptr<Resources> resources_ = OpenResources();
};

// Exits with the error's description when `status` is not ok.
void Check(const Status& status, const char* what);

}  // namespace twilk::bench
