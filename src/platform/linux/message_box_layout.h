// Where everything in the fatal-error box goes, worked out from the font's measures alone: the
// Xlib side measures the font and the window the box belongs to, and draws what this decides.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "surface/pixel_buffer.h"

namespace twilk {

// What the layout needs to know of the box's core font. Its glyphs are 16-bit codes: a font
// indexed linearly has row 0 alone and columns over the whole code; one indexed by row and column
// takes the code's high byte as the row and its low byte as the column.
struct BoxFont {
  int ascent = 0;
  int descent = 0;
  int widest = 0;  // the widest glyph's advance
  unsigned first_row = 0;
  unsigned last_row = 0;
  unsigned first_column = 0;
  unsigned last_column = 0;
  // The advance of a run of its glyphs.
  std::function<int(std::u16string_view glyphs)> width;
};

// A run of the font's glyphs, and where its baseline starts.
struct BoxText {
  std::u16string glyphs;
  int x = 0;
  int baseline = 0;
};

struct MessageBoxLayout {
  Rect box;                    // on the screen
  std::vector<BoxText> lines;  // the message, in the box
  Rect button;                 // in the box
  BoxText label;               // the button's text, in the button
};

// The font's glyphs for `text`: what it does not cover is shown as '?', which every font has.
std::u16string GlyphsOf(const BoxFont& font, std::u32string_view text);

// The box titled `title` for `message` (both UTF-8; the message's lines separated by '\n' and
// broken further where too wide) on `screen` (at 0,0), over `parent` (where that window is on the
// screen) if it has one. It is wide enough for the title as the window manager shows it.
MessageBoxLayout LayOutMessageBox(std::string_view title, std::string_view message, const BoxFont& font, Rect screen,
                                  std::optional<Rect> parent);

}  // namespace twilk
