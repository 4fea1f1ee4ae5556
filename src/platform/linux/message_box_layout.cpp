// The fatal-error box's layout: its lines, its size, its button and its place on the screen.
#include "platform/linux/message_box_layout.h"

#include <algorithm>

#include "platform/linux/utf8.h"

namespace twilk {
namespace {

constexpr int kMargin = 12;
constexpr int kButtonPaddingX = 16;
constexpr int kButtonPaddingY = 5;
constexpr int kButtonMinWidth = 75;
constexpr int kBoxMinWidth = 200;
constexpr int kWrapColumns = 80;  // of the font's widest glyph
// The window manager draws the title in a font of its own, usually larger than the core font, and
// cuts it short ("VESTR... TWILK") where the box is too narrow: the box is made wide enough for the
// title in a font twice as wide as its own, with room beside it for the title bar's buttons (four
// of about 24 pixels, and the frame's edges). Never wider than the screen for the title's sake.
constexpr int kTitleFontScale = 2;
constexpr int kTitleBarButtons = 128;

// The message's own lines, each broken at its last space before `max_width` (or anywhere, when a
// word alone is wider).
std::vector<std::u16string> Lines(const BoxFont& font, std::u32string_view message, int max_width) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(message.find(U'\n', start), message.size());
    std::u32string_view rest = message.substr(start, end - start);
    do {
      const std::u16string glyphs = GlyphsOf(font, rest);
      std::size_t fits = rest.size();
      while (fits > 1 && font.width(std::u16string_view(glyphs).substr(0, fits)) > max_width) --fits;
      std::size_t take = fits;
      std::size_t skip = 0;
      if (fits < rest.size()) {
        const std::size_t space = rest.substr(0, fits + 1).rfind(U' ');
        if (space != std::u32string_view::npos && space > 0) take = space, skip = 1;
      }
      lines.push_back(glyphs.substr(0, take));
      rest.remove_prefix(take + skip);
    } while (!rest.empty());
    if (end == message.size()) return lines;
    start = end + 1;
  }
}

// Over the part of its window that is on the screen, else in the screen's middle; wholly on the
// screen either way, where it fits.
Rect Placement(Rect screen, std::optional<Rect> parent, int width, int height) {
  Rect over = screen;
  if (parent) {
    const Rect shown = parent->Intersect(screen);
    if (!shown.IsEmpty()) over = shown;
  }
  const int x = std::clamp(over.x + (over.width - width) / 2, 0, std::max(0, screen.width - width));
  const int y = std::clamp(over.y + (over.height - height) / 2, 0, std::max(0, screen.height - height));
  return {x, y, width, height};
}

}  // namespace

std::u16string GlyphsOf(const BoxFont& font, std::u32string_view text) {
  const bool matrix = font.first_row != 0 || font.last_row != 0;
  std::u16string glyphs;
  glyphs.reserve(text.size());
  for (char32_t c : text) {
    const unsigned row = c >> 8;
    const unsigned column = c & 0xFF;
    const bool covered =
        c <= 0xFFFF && (matrix ? row >= font.first_row && row <= font.last_row && column >= font.first_column &&
                                     column <= font.last_column
                               : c >= font.first_column && c <= font.last_column);
    glyphs.push_back(covered ? static_cast<char16_t>(c) : u'?');
  }
  return glyphs;
}

MessageBoxLayout LayOutMessageBox(std::string_view title, std::string_view message, const BoxFont& font, Rect screen,
                                  std::optional<Rect> parent) {
  MessageBoxLayout layout;
  const int line_height = font.ascent + font.descent;
  const int wrap_width = std::max(font.widest, std::min(kWrapColumns * font.widest, screen.width - 4 * kMargin));
  int text_width = 0;
  int baseline = kMargin + font.ascent;
  for (std::u16string& line : Lines(font, DecodeUtf8(message), wrap_width)) {
    text_width = std::max(text_width, font.width(line));
    layout.lines.push_back({std::move(line), kMargin, baseline});
    baseline += line_height;
  }

  const std::u16string ok = GlyphsOf(font, U"OK");
  const int ok_width = font.width(ok);
  const int button_width = std::max(kButtonMinWidth, ok_width + 2 * kButtonPaddingX);
  const int button_height = line_height + 2 * kButtonPaddingY;
  const int title_width =
      std::min(screen.width, kTitleFontScale * font.width(GlyphsOf(font, DecodeUtf8(title))) + kTitleBarButtons);
  const int width = std::max({kBoxMinWidth, text_width + 2 * kMargin, button_width + 2 * kMargin, title_width});
  const int height = kMargin + static_cast<int>(layout.lines.size()) * line_height + kMargin + button_height + kMargin;
  layout.button = {(width - button_width) / 2, height - kMargin - button_height, button_width, button_height};
  layout.label = {ok, (button_width - ok_width) / 2, (button_height - line_height) / 2 + font.ascent};
  layout.box = Placement(screen, parent, width, height);
  return layout;
}

}  // namespace twilk
