// Picture decoding and PNG writing on the SDL build: libjpeg-turbo decodes JPEGs straight into the
// pixel buffer, SDL itself reads BMPs, libpng writes PNGs.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "surface/pixel_buffer.h"

namespace twilk {

// Decodes a JPEG or a BMP held in memory into 0x00RRGGBB pixels; anything else, or a file that
// will not decode, is "Invalid picture" (481).
Result<PixelBuffer> DecodePicture(std::span<const std::uint8_t> bytes);

// The pixels as a PNG file's bytes (8-bit RGB), made in memory so that writing them can be checked.
Result<std::vector<std::uint8_t>> EncodePng(const PixelBuffer& pixels);

}  // namespace twilk
