// The error box's own font: printable ASCII as 5 x 7 bitmaps, so that the box can say what went
// wrong even where no font of the system's could be opened.
#pragma once

#include <array>
#include <cstdint>

namespace twilk {

inline constexpr int kGlyphColumns = 5;
inline constexpr int kGlyphRows = 7;
inline constexpr char32_t kFirstGlyph = U' ';
inline constexpr char32_t kLastGlyph = U'~';

// The glyph's columns from the left, bit 0 its top row; a code outside the font is '?'.
const std::array<std::uint8_t, kGlyphColumns>& GlyphOf(char32_t code);

}  // namespace twilk
