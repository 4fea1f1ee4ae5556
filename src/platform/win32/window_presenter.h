// WindowPresenter: shows rectangles of the core's pixel buffer in the window, as they change.
#pragma once

#include <windows.h>

#include <span>

#include "surface/raster_surface.h"

namespace twilk::win32 {

class WindowPresenter final : public DamageSink {
 public:
  // The surface's pixels are read at each present; both must outlive the presenter.
  explicit WindowPresenter(const RasterSurface& surface) : surface_(&surface) {}
  void SetWindow(HWND window) { window_ = window; }

  // Draws the rectangles on the window's DC at once, from inside the run: nothing waits for
  // the message loop, which does not turn until the run is over.
  Status Present(std::span<const Rect> rects) override;
  // Copies the rectangles of the buffer to `dc`, whose origin is the client area's.
  void Blit(HDC dc, std::span<const Rect> rects) const;

 private:
  const RasterSurface* surface_;
  HWND window_ = nullptr;
};

}  // namespace twilk::win32
