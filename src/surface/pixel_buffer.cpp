#include "surface/pixel_buffer.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

namespace twilk {

Result<PixelBuffer> PixelBuffer::Create(int width, int height, Colour fill) {
  if (width < 0 || height < 0) return error::InvalidArgument();
  const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (count > std::numeric_limits<std::size_t>::max() / 4 / 2) return error::OutOfMemory();
  try {
    return PixelBuffer(width, height, std::vector<std::uint32_t>(count, fill.ToPixel()));
  } catch (const std::bad_alloc&) {
    return error::OutOfMemory();
  } catch (const std::length_error&) {
    return error::OutOfMemory();
  }
}

PixelBuffer PixelBuffer::Adopt(int width, int height, std::vector<std::uint32_t> pixels) {
  assert(width >= 0 && height >= 0);
  assert(pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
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
