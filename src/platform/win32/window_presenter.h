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

  // Whether anything was presented yet, and the size of the last buffer presented: at a scale
  // above 1 it may fall a few device pixels short of the window.
  bool presented() const { return presented_; }
  SizeInput presented_size() const { return presented_size_; }

 private:
  HWND window_;
  bool presented_ = false;
  SizeInput presented_size_;
};

}  // namespace twilk
