#include "surface/pixel_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

namespace twilk {
namespace {

// A window-sized buffer is a thousand pages, and the first touch of each is a page fault: on a
// virtual machine that is several microseconds apiece, most of what making the picture or the
// surface costs. On Linux such buffers are placed on 2 MiB boundaries and offered to transparent
// huge pages, which makes it a fault or two per buffer (the kernel may still decline).
std::uint32_t* AllocatePixels(std::size_t count) {
  const std::size_t bytes = count * sizeof(std::uint32_t);
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  if (bytes >= kHugePage) {
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, rounded);
    if (memory != nullptr) madvise(memory, rounded, MADV_HUGEPAGE);
    return static_cast<std::uint32_t*>(memory);
  }
#endif
  // Never null for an empty buffer, which has an address like any other.
  return static_cast<std::uint32_t*>(std::malloc(bytes != 0 ? bytes : 1));
}

}  // namespace

void PixelBuffer::FreePixels::operator()(std::uint32_t* pixels) const { std::free(pixels); }

Result<PixelBuffer> PixelBuffer::Create(int width, int height, Colour fill) {
  if (width < 0 || height < 0) return error::InvalidArgument();
  // Counted in 64 bits: where size_t has 32, a product such as 65536 x 65537 would wrap to a
  // small buffer that the pixels then overrun.
  const std::uint64_t wanted = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  if (wanted > kMaxPixels || wanted > std::numeric_limits<std::size_t>::max() / sizeof(std::uint32_t)) {
    return error::OutOfMemory();
  }
  const auto count = static_cast<std::size_t>(wanted);
  std::unique_ptr<std::uint32_t[], FreePixels> pixels(AllocatePixels(count));
  if (!pixels) return error::OutOfMemory();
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
