// WindowPresenter: shows rectangles of the core's pixel buffer in the window, as they change.
#pragma once

#include <SDL.h>

#include <span>
#include <vector>

#include "surface/raster_surface.h"

namespace twilk {

class WindowPresenter final : public DamageSink {
 public:
  // The surface's pixels are read at each present; both must outlive the presenter.
  WindowPresenter(SDL_Window* window, const RasterSurface& surface) : window_(window), surface_(&surface) {}

  // Copies the rectangles into the window's framebuffer and uploads only those.
  Status Present(std::span<const Rect> rects) override;
  Status PresentAll();

 private:
  SDL_Window* window_;
  const RasterSurface* surface_;
  std::vector<SDL_Rect> uploads_;
};

}  // namespace twilk
