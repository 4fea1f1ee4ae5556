// The one DIB layout this platform moves pixels in: 32 bits a pixel, top-down.
#pragma once

#include <windows.h>

namespace twilk {

// A `width` x `height` BI_RGB DIB of 32-bit pixels, its first row on top. Its memory layout (blue,
// green, red, then unused or alpha) is already that of our 0x00RRGGBB and 0xAARRGGBB words, and
// being top-down leaves no bottom-up origin to get wrong.
inline BITMAPINFO TopDownBitmapInfo(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

}  // namespace twilk
