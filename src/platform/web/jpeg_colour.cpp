#include "platform/web/jpeg_colour.h"

#include <cstddef>

namespace twilk {
namespace {

// libjpeg's YCbCr to RGB (jdcolor.c): R = Y + 1.402 Cr, G = Y - 0.34414 Cb - 0.71414 Cr,
// B = Y + 1.772 Cb, with Cb and Cr centred on 128, in 16-bit fixed point and rounded as there
// (libjpeg looks the same products up in tables of them).
constexpr int kScaleBits = 16;
constexpr std::int32_t kOneHalf = std::int32_t{1} << (kScaleBits - 1);

constexpr std::int32_t Fix(double x) { return static_cast<std::int32_t>(x * (1 << kScaleBits) + 0.5); }

constexpr std::uint32_t Sample(std::int32_t value) {
  return static_cast<std::uint32_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

}  // namespace

void ConvertJpegYcc(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr, int stride, int width,
                    int height, std::uint32_t* out, int out_stride) {
  for (int row = 0; row < height; ++row) {
    const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(stride);
    std::uint32_t* pixels = out + static_cast<std::size_t>(row) * static_cast<std::size_t>(out_stride);
    for (int x = 0; x < width; ++x) {
      const std::int32_t luma = y[at + x];
      const std::int32_t blue_difference = std::int32_t{cb[at + x]} - 128;
      const std::int32_t red_difference = std::int32_t{cr[at + x]} - 128;
      const std::uint32_t red = Sample(luma + ((Fix(1.40200) * red_difference + kOneHalf) >> kScaleBits));
      const std::uint32_t green = Sample(
          luma + ((-Fix(0.34414) * blue_difference + kOneHalf - Fix(0.71414) * red_difference) >> kScaleBits));
      const std::uint32_t blue = Sample(luma + ((Fix(1.77200) * blue_difference + kOneHalf) >> kScaleBits));
      pixels[x] = (red << 16) | (green << 8) | blue;
    }
  }
}

}  // namespace twilk
