// Picture decoding and PNG writing through SDL_image: the image adapter of the SDL build.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "surface/pixel_buffer.h"

namespace twilk {

// Decodes a JPEG, PNG or other SDL_image format held in memory into 0x00RRGGBB pixels.
Result<PixelBuffer> DecodePicture(std::span<const std::uint8_t> bytes);

// The pixels as a PNG file's bytes, made in memory so that writing them can be checked.
Result<std::vector<std::uint8_t>> EncodePng(const PixelBuffer& pixels);

}  // namespace twilk
