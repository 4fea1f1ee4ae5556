// WindowPresenter: shows rectangles of the core's pixel buffer in the window, as they change.
#pragma once

#include <windows.h>

#include <span>

#include "forms/port.h"
#include "surface/raster_surface.h"

namespace twilk {

class WindowPresenter final : public DamageSink {
 public:
  explicit WindowPresenter(HWND window) : window_(window) {}

  // Draws the rectangles of `pixels`, clipped to the buffer, on the window's DC at once.
  Status Present(const PixelBuffer& pixels, std::span<const Rect> rects) override;

 private:
  HWND window_;
};

}  // namespace twilk
