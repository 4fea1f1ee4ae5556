// FreeTypeTextFace: every mask, advance and line height as SDL_ttf drew them (text_face_masks.inc),
// and the errors of a font that cannot be found or opened.
#include "platform/linux/text_face.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>

#include "animation/exclamation_schedule.h"

namespace twilk {
namespace {

enum MaskFont { kWindowFont, kLinedFont, kSmallFont };

struct FontCase {
  FontDescription description;
  int line_height;
};

// The window's font, the same with both lines, and the tests' small form's font.
const std::map<MaskFont, FontCase> kFonts = {
    {kWindowFont, {{.family = "MS Sans Serif", .points = 13.5, .weight = 400}, 21}},
    {kLinedFont, {{.family = "MS Sans Serif", .points = 13.5, .weight = 400, .underline = true, .strikeout = true}, 21}},
    {kSmallFont, {{.family = "DejaVu Sans", .points = 9}, 14}},
};

struct GoldenMask {
  MaskFont font;
  const char* text;
  int width;
  int height;
  int advance;
  std::uint64_t coverage_hash;
};

void PrintTo(const GoldenMask& mask, std::ostream* out) { *out << "font " << mask.font << " \"" << mask.text << '"'; }

const GoldenMask kGoldenMasks[] = {
#include "platform/linux/text_face_masks.inc"
};

std::uint64_t Fnv1a64(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const std::uint8_t byte : bytes) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return hash;
}

// One face a font for the whole suite, as the program keeps one: its glyph cache is part of what
// is tested.
FreeTypeTextFace& FaceFor(MaskFont font) {
  static std::map<MaskFont, std::unique_ptr<FreeTypeTextFace>> faces;
  auto& face = faces[font];
  if (!face) {
    auto opened = FreeTypeTextFace::Open(kFonts.at(font).description);
    if (!opened.ok()) throw std::runtime_error(opened.error().description);
    face = std::move(opened.value());
  }
  return *face;
}

TEST(FreeTypeTextFaceTest, FindsTheFaceTheMasksWereMadeWithAndItsLineHeights) {
  for (const auto& [font, expected] : kFonts) {
    SCOPED_TRACE(font);
    FreeTypeTextFace& face = FaceFor(font);
    // Both families come to DejaVu Sans through fontconfig; another face would draw other masks.
    EXPECT_EQ(std::filesystem::path(face.file()).filename(), "DejaVuSans.ttf");
    EXPECT_EQ(face.LineHeight(), expected.line_height);
  }
}

TEST(FreeTypeTextFaceTest, TheMasksCoverEveryPrintableCharacterAndEveryExclamationInEachFont) {
  for (const auto& [font, expected] : kFonts) {
    SCOPED_TRACE(font);
    std::set<std::string> texts;
    for (const GoldenMask& mask : kGoldenMasks) {
      if (mask.font == font) texts.insert(mask.text);
    }
    for (char c = ' '; c <= '~'; ++c) EXPECT_EQ(texts.count(std::string(1, c)), 1u) << c;
    for (const ExclamationRow& row : ExclamationSchedule) EXPECT_EQ(texts.count(std::string(row.text)), 1u) << row.text;
  }
}

class GoldenMaskTest : public testing::TestWithParam<GoldenMask> {};

TEST_P(GoldenMaskTest, DrawsAndMeasuresTheTextAsSdlTtfDid) {
  const GoldenMask& golden = GetParam();
  FreeTypeTextFace& face = FaceFor(golden.font);
  const auto width = face.Width(golden.text);
  ASSERT_TRUE(width.ok()) << width.error().description;
  EXPECT_EQ(width.value(), golden.advance);
  const auto mask = face.Render(golden.text);
  ASSERT_TRUE(mask.ok()) << mask.error().description;
  EXPECT_EQ(mask.value().width, golden.width);
  EXPECT_EQ(mask.value().height, golden.height);
  EXPECT_EQ(mask.value().advance, golden.advance);
  ASSERT_EQ(mask.value().coverage.size(), static_cast<std::size_t>(golden.width) * static_cast<std::size_t>(golden.height));
  EXPECT_EQ(Fnv1a64(mask.value().coverage), golden.coverage_hash);
}

INSTANTIATE_TEST_SUITE_P(SdlTtfMasks, GoldenMaskTest, testing::ValuesIn(kGoldenMasks));

// Text is UTF-8 up to its first NUL; a byte that starts no well-formed sequence draws as one
// U+FFFD, as the shaper SDL_ttf used took it.
TEST(FreeTypeTextFaceTest, TextIsUtf8WithEachMalformedByteOneReplacementCharacter) {
  const std::string replacement = "\xEF\xBF\xBD";
  const struct {
    const char* what;
    std::string text;
    std::string drawn_as;
  } cases[] = {
      {"a stray continuation byte", "a\x80z", "a" + replacement + "z"},
      {"a byte no sequence starts with", "\xFF", replacement},
      {"an overlong slash", "\xC0\xAF", replacement + replacement},
      {"a surrogate", "\xED\xA0\x80", replacement + replacement + replacement},
      {"a sequence cut short by the end", "A\xE2\x82", "A" + replacement + replacement},
      {"a sequence cut short by ASCII", "\xE2\x82" "A", replacement + replacement + "A"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", replacement + replacement + replacement + replacement},
      {"two-byte e acute among ASCII", "caf\xC3\xA9!", "caf\u00E9!"},
      {"four-byte character", "\xF0\x9F\x98\x80", "\U0001F600"},
      {"a NUL ends the text", std::string("AB\0CD", 5), "AB"},
  };
  FreeTypeTextFace& face = FaceFor(kWindowFont);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto mask = face.Render(c.text);
    ASSERT_TRUE(mask.ok()) << mask.error().description;
    const auto expected = face.Render(c.drawn_as);
    ASSERT_TRUE(expected.ok()) << expected.error().description;
    EXPECT_EQ(mask.value().width, expected.value().width);
    EXPECT_EQ(mask.value().advance, expected.value().advance);
    EXPECT_EQ(mask.value().coverage, expected.value().coverage);
  }
}

// A file that is there but holds no font, removed again when the test ends.
class NotAFont {
 public:
  NotAFont() : path_(std::filesystem::temp_directory_path() / ("twilk-not-a-font-" + std::to_string(::getpid()) + ".ttf")) {
    std::ofstream(path_) << "no font here\n";
  }
  ~NotAFont() { std::filesystem::remove(path_); }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

TEST(FreeTypeTextFaceTest, AFontFileThatCannotBeOpenedIsFileNotFoundWithFreeTypesReason) {
  const NotAFont not_a_font;
  const std::string dejavu = FaceFor(kWindowFont).file();
  const struct {
    const char* what;
    FontFile file;
    std::string description;
  } cases[] = {
      {"no such file", {"/nonexistent/font.ttf", 0},
       "Cannot open the font /nonexistent/font.ttf: Couldn't open /nonexistent/font.ttf"},
      {"not a font", {not_a_font.path(), 0},
       "Cannot open the font " + not_a_font.path() + ": Couldn't load font file: unknown file format"},
      {"a face the file does not have", {dejavu, 7},
       "Cannot open the font " + dejavu + ": Couldn't load font file: invalid argument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto opened = FreeTypeTextFace::OpenFile(c.file, kFonts.at(kWindowFont).description);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), (RunError{error::kFileNotFound, c.description}));
  }
}

TEST(FreeTypeTextFaceTest, NoFontAtAllIsFileNotFoundNamingTheFamily) {
  // fontconfig with a configuration of no fonts, as on a machine without any; the real one back after.
  FcConfig* real = FcConfigGetCurrent();
  ASSERT_NE(real, nullptr);
  FcConfigReference(real);
  FcConfig* empty = FcConfigCreate();
  ASSERT_NE(empty, nullptr);
  ASSERT_TRUE(FcConfigSetCurrent(empty));
  FcConfigDestroy(empty);
  const auto opened = FreeTypeTextFace::Open(kFonts.at(kWindowFont).description);
  EXPECT_TRUE(FcConfigSetCurrent(real));
  FcConfigDestroy(real);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error(), (RunError{error::kFileNotFound, "No font matches \"MS Sans Serif\""}));
}

}  // namespace
}  // namespace twilk
