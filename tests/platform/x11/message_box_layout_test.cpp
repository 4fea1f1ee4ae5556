// The fatal-error box's layout, measured with a font like the "fixed" one every X server has
// built in (6 x 13 pixels a glyph): how the message breaks into lines, what shows of text the font
// lacks, how wide the title makes the box, and where it goes on screens and over windows of every
// kind.
#include "platform/linux/message_box_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/printers.h"

namespace twilk {
namespace {

constexpr int kGlyphWidth = 6;
constexpr int kAscent = 11;
constexpr int kLineHeight = 13;
constexpr int kMargin = 12;
constexpr Rect kScreen{0, 0, 1600, 1200};

// Latin-1 alone, indexed linearly, as the built-in "fixed" font is.
BoxFont Latin1Font() {
  return {.ascent = kAscent,
          .descent = kLineHeight - kAscent,
          .widest = kGlyphWidth,
          .first_row = 0,
          .last_row = 0,
          .first_column = 0,
          .last_column = 0xFF,
          .width = [](std::u16string_view glyphs) { return kGlyphWidth * static_cast<int>(glyphs.size()); }};
}

// Rows 0x00 to 0x20 of a font indexed by row and column: up to the currency signs.
BoxFont MatrixFont() {
  BoxFont font = Latin1Font();
  font.last_row = 0x20;
  return font;
}

// `count` words of nine letters, a space between each.
std::string Words(int count) {
  std::string words;
  for (int i = 0; i < count; ++i) words += i == 0 ? "abcdefghi" : " abcdefghi";
  return words;
}
std::u16string Words16(int count) {
  const std::string words = Words(count);
  return std::u16string(words.begin(), words.end());
}

const char kTitle[] = "VESTRAN TWILK";
const char kShort[] = "Run-time error '53':\n\nFile not found";
const std::string kLongTitle(50, 'T');

struct LayoutCase {
  std::string name;
  std::string title;
  std::string message;
  Rect screen;
  std::optional<Rect> parent;
  std::vector<std::u16string> lines;
  Rect box;
  BoxFont font = Latin1Font();
  // GoogleTest prints a case by its name rather than its fields.
  friend void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }
};

class MessageBoxLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MessageBoxLayoutTest, LinesSizeAndPlace) {
  const LayoutCase& c = GetParam();
  const MessageBoxLayout layout = LayOutMessageBox(c.title, c.message, c.font, c.screen, c.parent);

  std::vector<std::u16string> lines;
  for (const BoxText& line : layout.lines) lines.push_back(line.glyphs);
  EXPECT_EQ(lines, c.lines);
  EXPECT_EQ(layout.box, c.box);

  // The lines one under the other from the top margin, each inside the box.
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    const BoxText& line = layout.lines[i];
    EXPECT_EQ(line.x, kMargin) << "line " << i;
    EXPECT_EQ(line.baseline, kMargin + kAscent + static_cast<int>(i) * kLineHeight) << "line " << i;
    EXPECT_LE(line.x + c.font.width(line.glyphs), layout.box.width - kMargin) << "line " << i;
  }
  // The button below the text, in the middle, inside the box; its label in its middle.
  const Rect& button = layout.button;
  const int text_bottom = kMargin + static_cast<int>(layout.lines.size()) * kLineHeight;
  EXPECT_GE(button.y, text_bottom + kMargin);
  EXPECT_EQ(button.Bottom(), layout.box.height - kMargin);
  EXPECT_NEAR(button.x, layout.box.width - button.Right(), 1);
  EXPECT_EQ(layout.label.glyphs, u"OK");
  EXPECT_NEAR(layout.label.x, button.width - layout.label.x - c.font.width(layout.label.glyphs), 1);
  EXPECT_NEAR(layout.label.baseline - kAscent, button.height - (layout.label.baseline - kAscent + kLineHeight), 1);
  // Wholly on the screen wherever it fits there.
  if (layout.box.width <= c.screen.width && layout.box.height <= c.screen.height) {
    EXPECT_EQ(layout.box.Intersect(c.screen), layout.box);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MessageBoxLayoutTest,
    ::testing::Values(
        // Narrow text: as wide as the title needs in a window manager's font twice as wide as the
        // box's (13 glyphs of 12 pixels) and its buttons (128 pixels); the blank line kept.
        LayoutCase{"Short", kTitle, kShort, kScreen, std::nullopt, {u"Run-time error '53':", u"", u"File not found"},
                   {658, 551, 284, 98}},
        LayoutCase{"EndingInANewLine", kTitle, "One\nTwo\n", kScreen, std::nullopt, {u"One", u"Two", u""},
                   {658, 551, 284, 98}},
        LayoutCase{"LongTitle", kLongTitle, kShort, kScreen, std::nullopt,
                   {u"Run-time error '53':", u"", u"File not found"}, {436, 551, 728, 98}},
        LayoutCase{"TitleWiderThanTheScreen", kLongTitle, kShort, {0, 0, 640, 480}, std::nullopt,
                   {u"Run-time error '53':", u"", u"File not found"}, {0, 191, 640, 98}},
        // Broken at the last space within 80 glyphs.
        LayoutCase{"Long", kTitle, Words(20), kScreen, std::nullopt, {Words16(8), Words16(8), Words16(4)},
                   {551, 551, 498, 98}},
        // A word wider than 80 glyphs is cut where the line is full.
        LayoutCase{"OneLongWord", kTitle, std::string(100, 'x'), kScreen, std::nullopt,
                   {std::u16string(80, u'x'), std::u16string(20, u'x')}, {548, 557, 504, 85}},
        // The euro sign is beyond Latin-1, the face beyond 16 bits; a stray continuation byte
        // is malformed: each shows as '?'.
        LayoutCase{"NonAscii", kTitle, "Größe: € 5 😀 \x80", kScreen, std::nullopt, {u"Größe: ? 5 ? ?"},
                   {658, 564, 284, 72}},
        LayoutCase{"NonAsciiInAFontByRowAndColumn", kTitle, "Größe: € 5 😀 \x80", kScreen, std::nullopt,
                   {u"Größe: € 5 ? ?"}, {658, 564, 284, 72}, MatrixFont()},
        // An overlong slash and a surrogate are malformed too, a '?' for each of their bytes: the
        // slash is not a slash.
        LayoutCase{"Malformed", kTitle, "a\xC0\xAF" "b \xED\xA0\x80", kScreen, std::nullopt, {u"a??b ???"},
                   {658, 564, 284, 72}},
        // Lines of 52 pixels at most (the screen less four margins), and a box larger than the
        // screen in its top left corner: no wider for the title than the screen.
        LayoutCase{"TinyScreen", kTitle, "Run-time error '7':\nOut of memory", {0, 0, 100, 80}, std::nullopt,
                   {u"Run-time", u"error", u"'7':", u"Out of", u"memory"}, {0, 0, 200, 124}},
        // Over the window where it is on the screen, else in the screen's middle.
        LayoutCase{"ParentOnScreen", kTitle, kShort, kScreen, Rect{100, 200, 640, 480},
                   {u"Run-time error '53':", u"", u"File not found"}, {278, 391, 284, 98}},
        LayoutCase{"ParentOffScreen", kTitle, kShort, kScreen, Rect{-2000, -2000, 640, 480},
                   {u"Run-time error '53':", u"", u"File not found"}, {658, 551, 284, 98}},
        LayoutCase{"ParentHalfOffScreen", kTitle, kShort, kScreen, Rect{-320, 100, 640, 480},
                   {u"Run-time error '53':", u"", u"File not found"}, {18, 291, 284, 98}},
        LayoutCase{"ParentInTheScreensCorner", kTitle, kShort, kScreen, Rect{1500, 1150, 640, 480},
                   {u"Run-time error '53':", u"", u"File not found"}, {1316, 1102, 284, 98}},
        LayoutCase{"ParentLargerThanTheScreen", kTitle, kShort, kScreen, Rect{10, 30, 65535, 65535},
                   {u"Run-time error '53':", u"", u"File not found"}, {663, 566, 284, 98}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

}  // namespace
}  // namespace twilk
