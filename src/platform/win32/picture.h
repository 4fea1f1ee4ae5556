// Picture decoding through the Windows Imaging Component: the image adapter of the Windows build.
#pragma once

#include <cstdint>
#include <span>

#include "surface/pixel_buffer.h"

namespace twilk {

// Decodes a JPEG, PNG, BMP or other format the system's codecs know, held in memory, into
// 0x00RRGGBB pixels. Only the first frame of a multi-frame image is read.
Result<PixelBuffer> DecodePicture(std::span<const std::uint8_t> bytes);

}  // namespace twilk
