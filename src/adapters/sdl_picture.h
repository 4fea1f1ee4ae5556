// Picture decoding and PNG writing through SDL_image: the image adapter of the SDL build.
#pragma once

#include <cstdint>
#include <span>

#include "surface/pixel_buffer.h"

namespace twilk {

// Decodes a JPEG, PNG or other SDL_image format held in memory into 0x00RRGGBB pixels.
Result<PixelBuffer> DecodePicture(std::span<const std::uint8_t> bytes);

Status SavePng(const PixelBuffer& pixels, const char* path);

}  // namespace twilk
