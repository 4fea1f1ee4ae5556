// Presenting the core's pixels in the window through SDL's window framebuffer.
#include "platform/sdl/window_presenter.h"

#include <string>
#include <string_view>

namespace twilk {
namespace {

RunError PresentError(const char* what) {
  return {error::kDeviceError, std::string("Cannot show the drawing: ") + what + ": " + SDL_GetError()};
}

// The buffer's 0x00RRGGBB pixels, as SDL names that layout.
constexpr Uint32 kBufferFormat = SDL_PIXELFORMAT_RGB888;

std::uint8_t* PixelIn(SDL_Surface* target, int x, int y) {
  return static_cast<std::uint8_t*>(target->pixels) + static_cast<std::ptrdiff_t>(y) * target->pitch +
         static_cast<std::ptrdiff_t>(x) * target->format->BytesPerPixel;
}

}  // namespace

Status WindowPresenter::Present(const PixelBuffer& pixels, std::span<const Rect> rects) {
  // Asked every time: after a resize SDL drops the old framebuffer, possibly before the program
  // has heard of the new size, and this gives the current one. It costs nothing otherwise.
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  if (target == nullptr) {
    // A framebuffer too large to allocate is the same failure as a buffer of ours too large,
    // whichever of the two the events of a huge resize happen to reach first.
    if (std::string_view(SDL_GetError()) == "Out of memory") return error::OutOfMemory();
    return PresentError("no window surface");
  }
  // A framebuffer of another size than the buffer is a size still on its way, which the next
  // present fills.
  const Rect shown = pixels.Bounds().Intersect({0, 0, target->w, target->h});

  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return PresentError("cannot lock the window surface");
  uploads_.clear();
  int converted = 0;
  for (const Rect& rect : rects) {
    const Rect area = rect.Intersect(shown);
    if (area.IsEmpty()) continue;
    const std::uint32_t* source = pixels.Row(area.y) + area.x;
    converted = SDL_ConvertPixels(area.width, area.height, kBufferFormat, source, pixels.PitchBytes(),
                                  target->format->format, PixelIn(target, area.x, area.y), target->pitch);
    if (converted != 0) break;
    uploads_.push_back({area.x, area.y, area.width, area.height});
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (converted != 0) return PresentError("cannot convert the pixels");
  if (uploads_.empty()) return {};
  if (SDL_UpdateWindowSurfaceRects(window_, uploads_.data(), static_cast<int>(uploads_.size())) != 0) {
    return PresentError("cannot update the window");
  }
  return {};
}

Status WindowPresenter::PresentAll(const PixelBuffer& pixels) {
  const Rect all = pixels.Bounds();
  return Present(pixels, std::span<const Rect>(&all, 1));
}

}  // namespace twilk
