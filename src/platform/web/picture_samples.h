// The picture as it crosses from the worker into the program, whichever decoder the worker used:
// three planes of samples, each width x height bytes in rows, one after the other at the start of
// the memory the picture's own pixels will take (width x height words). The program then turns
// them into those pixels where they lie, and needs no second buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace twilk {

// What the three planes hold.
enum class PictureSamples {
  // Red, green and blue: what the browser converted itself (a canvas, or a frame of another kind).
  kRgb = 0,
  // A JPEG's Y, Cb and Cr at full resolution, as libjpeg decodes them before converting colours
  // (BT.601, full range), converted here as libjpeg converts them (jpeg_colour.h).
  kJpegYcc = 1,
};

// Turns the planes at the start of `memory`, which holds `count` pixels, into those 0x00RRGGBB
// pixels, in place.
void PixelsFromSamples(std::uint32_t* memory, std::size_t count, PictureSamples samples);

}  // namespace twilk
