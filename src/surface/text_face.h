// TextFace: the adapter that turns a text into a coverage mask in the window's font. Each platform
// fills it with its own text engine; tests use a fixed-cell face.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "surface/status.h"

namespace twilk {

// 8-bit coverage, row by row; `advance` is how far the print position moves past the text,
// which may differ from the mask's width.
struct GlyphMask {
  int width = 0;
  int height = 0;
  int advance = 0;
  std::vector<std::uint8_t> coverage;
};

// The font the window describes; sizes in points at 96 dots per inch.
struct FontDescription {
  std::string_view family;
  double points = 0;
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  int charset = 0;
  int PixelSize() const { return static_cast<int>(points * 96.0 / 72.0 + 0.5); }
};

class TextFace {
 public:
  virtual ~TextFace() = default;
  virtual int LineHeight() const = 0;
  virtual Result<int> Width(std::string_view text) = 0;
  virtual Result<GlyphMask> Render(std::string_view text) = 0;
};

}  // namespace twilk
