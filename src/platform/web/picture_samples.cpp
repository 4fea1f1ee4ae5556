#include "platform/web/picture_samples.h"

#include <algorithm>
#include <cstring>

#include "platform/web/jpeg_colour.h"

namespace twilk {
namespace {

constexpr std::uint32_t RgbToPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
}

// The pixels are converted this many at a time, from a copy of their samples.
constexpr std::size_t kBlock = 256;

// Converts the pixels [begin, end), whose samples are at [begin, end), [m + begin, m + end) and
// [2m + begin, 2m + end) of the bytes: from a copy of those, so that writing the pixels cannot
// overwrite one still to be read.
template <std::uint32_t (*ToPixel)(std::uint8_t, std::uint8_t, std::uint8_t)>
void ConvertBlock(std::uint32_t* memory, std::size_t m, std::size_t begin, std::size_t end) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(memory);
  const std::size_t count = end - begin;
  std::uint8_t samples[3][kBlock];
  for (std::size_t plane = 0; plane < 3; ++plane) std::memcpy(samples[plane], bytes + plane * m + begin, count);
  for (std::size_t i = 0; i < count; ++i) memory[begin + i] = ToPixel(samples[0][i], samples[1][i], samples[2][i]);
}

// The pixels [0, m) still have their samples at [0, m), [m, 2m) and [2m, 3m) of the bytes. Pixel i
// is written over the bytes [4i, 4i + 4), which lie past every sample of the pixels before it
// (the last of them at 2m + i - 1) once 3i >= 2m: so the pixels from the first such one, k, to
// the last can be written, the last block first, without overwriting a sample still to be read.
// What is left is the pixels [0, k), whose second and third planes are moved down to follow the
// first, below the pixels written: the same task, a third shorter. The moves come to about four
// bytes a pixel in all.
template <std::uint32_t (*ToPixel)(std::uint8_t, std::uint8_t, std::uint8_t)>
void ConvertInPlace(std::uint32_t* memory, std::size_t count) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(memory);
  std::size_t m = count;
  while (m > kBlock) {
    const std::size_t k = (2 * m + 2) / 3;
    for (std::size_t end = m; end > k;) {
      const std::size_t begin = end - std::min(kBlock, end - k);
      ConvertBlock<ToPixel>(memory, m, begin, end);
      end = begin;
    }
    std::memmove(bytes + k, bytes + m, k);
    std::memmove(bytes + 2 * k, bytes + 2 * m, k);
    m = k;
  }
  ConvertBlock<ToPixel>(memory, m, 0, m);
}

}  // namespace

void PixelsFromSamples(std::uint32_t* memory, std::size_t count, PictureSamples samples) {
  if (samples == PictureSamples::kJpegYcc) {
    ConvertInPlace<JpegYccToPixel>(memory, count);
  } else {
    ConvertInPlace<RgbToPixel>(memory, count);
  }
}

}  // namespace twilk
