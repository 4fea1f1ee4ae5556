#include "surface/pixel_buffer.h"

#include <algorithm>
#include <new>

namespace twilk {

Result<PixelBuffer> PixelBuffer::Create(int width, int height, Colour fill) {
  if (width < 0 || height < 0) return error::InvalidArgument();
  const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (count > kMaxPixels) return error::OutOfMemory();
  std::unique_ptr<std::uint32_t[]> pixels(new (std::nothrow) std::uint32_t[count]);
  if (!pixels && count != 0) return error::OutOfMemory();
  std::fill_n(pixels.get(), count, fill.ToPixel());
  return PixelBuffer(width, height, std::move(pixels));
}

void PixelBuffer::Fill(const Rect& area, Colour colour) {
  const Rect clipped = area.Intersect(Bounds());
  if (clipped.IsEmpty()) return;
  const std::uint32_t pixel = colour.ToPixel();
  for (int y = clipped.y; y < clipped.Bottom(); ++y) {
    std::uint32_t* row = Row(y);
    std::fill(row + clipped.x, row + clipped.Right(), pixel);
  }
}

void PixelBuffer::Blit(const PixelBuffer& source, int dest_x, int dest_y, const Rect& clip) {
  const Rect placed{dest_x, dest_y, source.width(), source.height()};
  const Rect target = placed.Intersect(Bounds()).Intersect(clip);
  if (target.IsEmpty()) return;
  for (int y = target.y; y < target.Bottom(); ++y) {
    const std::uint32_t* from = source.Row(y - dest_y) + (target.x - dest_x);
    std::copy(from, from + target.width, Row(y) + target.x);
  }
}

}  // namespace twilk
