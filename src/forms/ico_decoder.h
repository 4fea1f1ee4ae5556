// The window icon's file: a Windows .ico holding palette bitmaps with their transparency masks,
// decoded into 32-bit images for the window system.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "surface/status.h"

namespace twilk {

// Pixels are 0xAARRGGBB, row by row from the top; alpha is 0 (masked out) or 255.
struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// Every image in the file, in the file's order. Palette images of 1, 4 or 8 bits per pixel are
// understood; anything else, or a damaged file, is an "Invalid picture" error.
Result<std::vector<IconImage>> DecodeIco(std::span<const std::uint8_t> bytes);

}  // namespace twilk
