// FreeTypeTextFace: the text adapter of the Linux ports. fontconfig finds the window's font by
// family name (with its usual substitution when the family is absent) and FreeType places and
// draws the glyphs, aliased, laid out and clipped pixel for pixel as SDL_ttf 2.20 drew them before:
// a run samples its colours from what the window shows, text included, so any other placement
// would change every run's colours. SDL_ttf shaped with HarfBuzz, which for the window's font
// placed each glyph at its hinted advance, unkerned; this face does the same without a shaper.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "surface/text_face.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace twilk {

// Where fontconfig finds the family, after substitution: the file and its face index.
struct FontFile {
  std::string path;
  int index = 0;
};
Result<FontFile> FindFontFile(const FontDescription& font);

class FreeTypeTextFace final : public TextFace {
 public:
  // The face fontconfig finds for the description.
  static Result<std::unique_ptr<FreeTypeTextFace>> Open(const FontDescription& font);
  // The face in `file`, at the description's size and with its underline and strikeout.
  static Result<std::unique_ptr<FreeTypeTextFace>> OpenFile(const FontFile& file, const FontDescription& font);
  ~FreeTypeTextFace() override;
  FreeTypeTextFace(const FreeTypeTextFace&) = delete;
  FreeTypeTextFace& operator=(const FreeTypeTextFace&) = delete;

  const std::string& file() const { return file_; }

  int LineHeight() const override { return line_skip_; }
  Result<int> Width(std::string_view text) override;
  Result<GlyphMask> Render(std::string_view text) override;

 private:
  // A glyph's box as its hinted metrics give it (what the text's box is made of), and its
  // aliased bitmap as drawn (which may reach outside that box; the text's box clips it), one byte
  // a pixel, 0 or 255.
  struct Glyph {
    int advance = 0;  // 26.6, hinted
    int box_left = 0;
    int box_top = 0;
    int box_width = 0;
    int box_rows = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> ink;
  };
  // Where a glyph goes, in 26.6 fixed point, the baseline's y included.
  struct Placed {
    unsigned index;
    int x;
    int y;
  };
  // The text's glyphs in place and the box around them all.
  struct Layout {
    std::vector<Placed> glyphs;
    int width = 0;
    int height = 0;
    int x_start = 0;
    int y_start = 0;
  };

  FreeTypeTextFace(FT_Library library, std::string file);
  Status SetUp(const FontDescription& font);
  // The glyph with FreeType's index `index`, loaded and drawn once.
  Result<const Glyph*> GlyphOf(unsigned index);
  Result<Layout> LayOut(std::string_view text);

  FT_Library library_;
  FT_Face face_ = nullptr;
  std::string file_;
  int ascent_ = 0;
  int height_ = 0;
  int line_skip_ = 0;
  int line_thickness_ = 0;
  int underline_top_row_ = 0;
  int strikeout_top_row_ = 0;
  bool underline_ = false;
  bool strikeout_ = false;
  std::unordered_map<unsigned, Glyph> glyphs_;
};

}  // namespace twilk
