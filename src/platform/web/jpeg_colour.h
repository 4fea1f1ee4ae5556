// A JPEG's colours as libjpeg converts them. The browser's image decoder hands a JPEG over as its
// YCbCr planes, the samples libjpeg decodes before converting; converting them here with libjpeg's
// own fixed-point arithmetic gives the very pixels the desktop's decoding gives.
#pragma once

#include <cstdint>

namespace twilk {

// Full-resolution (4:4:4) planes of width x height samples each, rows `stride` bytes apart, to
// 0x00RRGGBB pixels, rows `out_stride` pixels apart.
void ConvertJpegYcc(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr, int stride, int width,
                    int height, std::uint32_t* out, int out_stride);

}  // namespace twilk
