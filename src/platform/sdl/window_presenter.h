// WindowPresenter: shows rectangles of the core's pixel buffer in the window, as they change.
#pragma once

#include <SDL.h>

#include <span>
#include <vector>

#include "surface/raster_surface.h"

namespace twilk {

class WindowPresenter final : public DamageSink {
 public:
  explicit WindowPresenter(SDL_Window* window) : window_(window) {}

  // Copies the rectangles of `pixels` into the window's framebuffer and uploads only those, clipped
  // to the framebuffer (a size may still be on its way).
  Status Present(const PixelBuffer& pixels, std::span<const Rect> rects) override;
  Status PresentAll(const PixelBuffer& pixels);

 private:
  SDL_Window* window_;
  std::vector<SDL_Rect> uploads_;
};

}  // namespace twilk
