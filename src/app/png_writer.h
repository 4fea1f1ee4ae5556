// PNG files for twilk-render's --out: the pixels as an 8-bit RGB PNG through libpng.
#pragma once

#include <cstdint>
#include <vector>

#include "surface/pixel_buffer.h"

namespace twilk {

// The pixels as a PNG file's bytes (8-bit RGB), made in memory so that writing them can be checked.
Result<std::vector<std::uint8_t>> EncodePng(const PixelBuffer& pixels);

}  // namespace twilk
