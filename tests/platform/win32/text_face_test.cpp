// GdiTextFace: the window's font as GDI maps it, text widths, and masks of aliased text.
#include "platform/win32/text_face.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace twilk {
namespace {

// The one font the tests open; 13.5 points is the size the comment at 764 turns into an 18-pixel
// character height at 96 dots per inch.
const FontDescription kWindowFont{.family = "MS Sans Serif", .points = 13.5, .weight = 400};

int InkedPixels(const GlyphMask& mask) {
  return static_cast<int>(std::count(mask.coverage.begin(), mask.coverage.end(), std::uint8_t{255}));
}

class GdiTextFaceTest : public testing::Test {
 protected:
  // An ASSERT failing here ends the test before its body, so no test body reaches a null face_.
  void SetUp() override {
    auto opened = GdiTextFace::Open(kWindowFont);
    ASSERT_TRUE(opened.ok()) << opened.error().description;
    face_ = std::move(opened.value());
  }
  std::unique_ptr<GdiTextFace> face_;
};

TEST_F(GdiTextFaceTest, OpensTheWindowsFontWithLinesAtLeastACellApart) {
  EXPECT_FALSE(face_->face_name().empty());
  // 13.5 points at 96 dots per inch is an 18-pixel character height; the mapper picks the
  // nearest size it has, and the cell adds the internal leading.
  EXPECT_GE(face_->CellHeight(), 12);
  EXPECT_LE(face_->CellHeight(), 30);
  EXPECT_GE(face_->LineHeight(), face_->CellHeight());
}

TEST_F(GdiTextFaceTest, RendersAliasedMasksOfACellsHeightAndItsOwnWidth) {
  for (const char* text : {"VESTRAN!", "Hallejulah!", "JEHOVAH!", "LORD GOD ABOVE!", "HOLY! ", "i", "W"}) {
    SCOPED_TRACE(text);
    const auto width = face_->Width(text);
    const auto mask = face_->Render(text);
    ASSERT_TRUE(width.ok());
    ASSERT_TRUE(mask.ok()) << mask.error().description;
    const GlyphMask& m = mask.value();
    EXPECT_GT(width.value(), 0);
    EXPECT_EQ(m.advance, width.value());
    EXPECT_EQ(m.height, face_->CellHeight());
    // The mask may be wider than the advance, so ink that reaches past the pen's next position
    // still fits in the mask.
    EXPECT_GE(m.width, m.advance);
    ASSERT_EQ(m.coverage.size(), static_cast<std::size_t>(m.width) * static_cast<std::size_t>(m.height));
    EXPECT_TRUE(std::all_of(m.coverage.begin(), m.coverage.end(), [](std::uint8_t c) { return c == 0 || c == 255; }));
    EXPECT_GT(InkedPixels(m), 0);
    // Rendering again gives the same mask.
    const auto again = face_->Render(text);
    ASSERT_TRUE(again.ok());
    // Comparing the coverage of a second render shows that rendering keeps no state between calls
    // that changes its output.
    EXPECT_EQ(again.value().coverage, m.coverage);
  }
}

TEST_F(GdiTextFaceTest, WidthsGrowWithTheTextAndBlanksInkNothing) {
  const int v = face_->Width("V").value();
  const int vestran = face_->Width("VESTRAN!").value();
  EXPECT_GT(vestran, v);
  // Widths add up exactly: "VESTRAN! VESTRAN!" is two copies plus one space, so the expectation
  // leaves no room for kerning between the parts.
  EXPECT_EQ(face_->Width("VESTRAN! VESTRAN!").value(), 2 * vestran + face_->Width(" ").value());

  // Empty text is the edge case that gives a zero advance and no coverage at all, unlike blanks,
  // which advance but ink nothing.
  const auto empty = face_->Render("");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty.value().advance, 0);
  EXPECT_TRUE(empty.value().coverage.empty());

  const auto blanks = face_->Render("   ");
  ASSERT_TRUE(blanks.ok());
  EXPECT_GT(blanks.value().advance, 0);
  EXPECT_EQ(InkedPixels(blanks.value()), 0);
}

TEST(GdiTextFaceOpenTest, SubstitutesAFaceForAnUnknownFamilyAndHonoursTheWeight) {
  FontDescription unknown = kWindowFont;
  unknown.family = "No Such Family At All";
  // An unknown family still opens, with a non-empty face name and visible ink, so a substitute
  // face is used instead of an error.
  auto substituted = GdiTextFace::Open(unknown);
  ASSERT_TRUE(substituted.ok()) << substituted.error().description;
  EXPECT_FALSE(substituted.value()->face_name().empty());
  EXPECT_GT(InkedPixels(substituted.value()->Render("VESTRAN!").value()), 0);

  // Only the weight differs, 700 against 400, so more inked pixels in the same text show that the
  // heavier weight was applied.
  FontDescription bold = kWindowFont;
  bold.weight = 700;
  auto regular = GdiTextFace::Open(kWindowFont);
  auto heavy = GdiTextFace::Open(bold);
  ASSERT_TRUE(regular.ok());
  ASSERT_TRUE(heavy.ok());
  EXPECT_GT(InkedPixels(heavy.value()->Render("VESTRAN!").value()),
            InkedPixels(regular.value()->Render("VESTRAN!").value()));
}

}  // namespace
}  // namespace twilk
