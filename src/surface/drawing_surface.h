// DrawingSurface: what the click handler may do to the window's client area. The window's
// raster surface implements it; tests put recording and failing surfaces in its place.
#pragma once

#include <string_view>

#include "surface/colour.h"
#include "surface/status.h"

namespace twilk {

// How a printed text leaves the print position: at the start of the next line, or just after it.
enum class TextEnding { EndsLine, Continues };
inline constexpr TextEnding EndsLine = TextEnding::EndsLine;
inline constexpr TextEnding Continues = TextEnding::Continues;

struct PrintPosition {
  float x = 0;
  float y = 0;
  friend bool operator==(const PrintPosition&, const PrintPosition&) = default;
};

class DrawingSurface {
 public:
  virtual ~DrawingSurface() = default;

  // Sizes and coordinates are in the window's scale unit, origin top-left, y downwards.
  virtual Result<float> SurfaceWidth() = 0;
  virtual Result<float> SurfaceHeight() = 0;
  // The colour shown under the point, or kOutsideColour (-1) outside the client area.
  virtual Result<Colour> ColourAt(float x, float y) = 0;
  // A full circle outline over what is shown; afterwards the print position is the centre.
  virtual Status DrawCircle(float cx, float cy, float radius, Colour colour) = 0;
  // The text with its top-left at the print position, in the window's font and text colour.
  virtual Status PrintText(std::string_view text, TextEnding ending) = 0;
  virtual Result<float> TextWidth(std::string_view text) = 0;
  virtual PrintPosition CurrentPrintPosition() const = 0;
};

}  // namespace twilk
