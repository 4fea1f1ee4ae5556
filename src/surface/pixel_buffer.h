// PixelBuffer: a CPU image in 0x00RRGGBB pixels, and the half-open rectangles that address it.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>

#include "surface/colour.h"
#include "surface/status.h"

namespace twilk {

// Half-open: a rectangle covers x <= px < x + width and y <= py < y + height.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  constexpr int Right() const { return x + width; }
  constexpr int Bottom() const { return y + height; }
  constexpr bool IsEmpty() const { return width <= 0 || height <= 0; }
  constexpr bool Contains(int px, int py) const {
    return px >= x && px < Right() && py >= y && py < Bottom();
  }
  constexpr Rect Intersect(const Rect& other) const {
    const int left = std::max(x, other.x);
    const int top = std::max(y, other.y);
    const int right = std::min(Right(), other.Right());
    const int bottom = std::min(Bottom(), other.Bottom());
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
  }
  // The smallest rectangle holding both; an empty side is ignored.
  constexpr Rect Union(const Rect& other) const {
    if (IsEmpty()) return other;
    if (other.IsEmpty()) return *this;
    const int left = std::min(x, other.x);
    const int top = std::min(y, other.y);
    return {left, top, std::max(Right(), other.Right()) - left, std::max(Bottom(), other.Bottom()) - top};
  }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

class PixelBuffer {
 public:
  // The most pixels one buffer may hold (4 GiB): beyond any screen, and refused before the system
  // is asked, so that an absurd size is an error instead of an overcommitted promise.
  static constexpr std::size_t kMaxPixels = std::size_t{1} << 30;

  PixelBuffer() = default;
  PixelBuffer(PixelBuffer&&) noexcept = default;
  PixelBuffer& operator=(PixelBuffer&&) noexcept = default;

  // Fails with "Out of memory" rather than throwing when the size cannot be had.
  static Result<PixelBuffer> Create(int width, int height, Colour fill = kBlack);

  int width() const { return width_; }
  int height() const { return height_; }
  Rect Bounds() const { return {0, 0, width_, height_}; }

  std::uint32_t& At(int x, int y) {
    assert(Bounds().Contains(x, y));
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
  }
  std::uint32_t At(int x, int y) const {
    assert(Bounds().Contains(x, y));
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
  }
  Colour ColourAt(int x, int y) const { return Colour::FromPixel(At(x, y)); }

  std::uint32_t* Row(int y) {
    assert(y >= 0 && y < height_);
    return pixels_.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  }
  const std::uint32_t* Row(int y) const {
    assert(y >= 0 && y < height_);
    return pixels_.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  }
  const std::uint32_t* data() const { return pixels_.get(); }
  int PitchBytes() const { return width_ * 4; }

  void Fill(const Rect& area, Colour colour);
  // Copies `source` with its top-left at (dest_x, dest_y), clipped to both buffers.
  void Blit(const PixelBuffer& source, int dest_x, int dest_y, const Rect& clip);

  // How the pixels are given back (they come from malloc or aligned_alloc, see pixel_buffer.cpp).
  struct FreePixels {
    void operator()(std::uint32_t* pixels) const;
  };

 private:
  PixelBuffer(int width, int height, std::unique_ptr<std::uint32_t[], FreePixels> pixels)
      : width_(width), height_(height), pixels_(std::move(pixels)) {}

  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<std::uint32_t[], FreePixels> pixels_;
};

}  // namespace twilk
