// WindowPresenter: shows rectangles of the core's pixel buffer in the window, as they change.
#pragma once

#include <SDL.h>

#include <span>
#include <vector>

#include "surface/raster_surface.h"

namespace twilk {

class WindowPresenter final : public DamageSink {
 public:
  // `scale`: the device pixels per pixel of what it is given to present.
  explicit WindowPresenter(SDL_Window* window, int scale = 1) : window_(window), scale_(scale) {}

  // Copies the rectangles of `pixels` into the window's framebuffer and uploads only those. Where
  // the window is wider or taller than `pixels` by part of a pixel's block (the window manager left
  // it between whole pixels), that part is black.
  Status Present(const PixelBuffer& pixels, std::span<const Rect> rects) override;
  Status PresentAll(const PixelBuffer& pixels);

 private:
  SDL_Window* window_;
  int scale_;
  std::vector<SDL_Rect> uploads_;
  std::vector<SDL_Rect> strips_;
};

}  // namespace twilk
