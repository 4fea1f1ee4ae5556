// A JPEG's colours as libjpeg converts them. The browser's image decoder hands a JPEG over as its
// YCbCr samples, those libjpeg decodes before converting; converting them here with libjpeg's own
// fixed-point arithmetic gives the very pixels the desktop's decoding gives.
#pragma once

#include <cstdint>

namespace twilk {

namespace jpeg_colour {

// libjpeg's YCbCr to RGB (jdcolor.c): R = Y + 1.402 Cr, G = Y - 0.34414 Cb - 0.71414 Cr,
// B = Y + 1.772 Cb, with Cb and Cr centred on 128, in 16-bit fixed point and rounded as there
// (libjpeg looks the same products up in tables of them).
inline constexpr int kScaleBits = 16;
inline constexpr std::int32_t kOneHalf = std::int32_t{1} << (kScaleBits - 1);

constexpr std::int32_t Fix(double x) { return static_cast<std::int32_t>(x * (1 << kScaleBits) + 0.5); }

constexpr std::uint32_t Sample(std::int32_t value) {
  return static_cast<std::uint32_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

}  // namespace jpeg_colour

// One full-resolution sample of each of Y, Cb and Cr to a 0x00RRGGBB pixel.
constexpr std::uint32_t JpegYccToPixel(std::uint8_t y, std::uint8_t cb, std::uint8_t cr) {
  using namespace jpeg_colour;
  const std::int32_t luma = y;
  const std::int32_t blue_difference = std::int32_t{cb} - 128;
  const std::int32_t red_difference = std::int32_t{cr} - 128;
  const std::uint32_t red = Sample(luma + ((Fix(1.40200) * red_difference + kOneHalf) >> kScaleBits));
  const std::uint32_t green =
      Sample(luma + ((-Fix(0.34414) * blue_difference + kOneHalf - Fix(0.71414) * red_difference) >> kScaleBits));
  const std::uint32_t blue = Sample(luma + ((Fix(1.77200) * blue_difference + kOneHalf) >> kScaleBits));
  return (red << 16) | (green << 8) | blue;
}

}  // namespace twilk
