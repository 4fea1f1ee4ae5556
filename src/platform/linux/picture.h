// The picture on Linux: libjpeg-turbo decodes the JPEG straight into the pixel buffer.
#pragma once

#include <cstdint>
#include <span>

#include "surface/pixel_buffer.h"

namespace twilk {

// Decodes a JPEG held in memory into 0x00RRGGBB pixels; anything else, or a file that will not
// decode, is "Invalid picture" (481).
Result<PixelBuffer> DecodePicture(std::span<const std::uint8_t> bytes);

}  // namespace twilk
