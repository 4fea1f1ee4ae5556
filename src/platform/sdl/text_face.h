// TtfTextFace: the text adapter of the SDL build. The window's font is found by family name
// through fontconfig (with its usual substitution when the family is absent) and drawn with SDL_ttf.
#pragma once

#include <memory>
#include <string>

#include "surface/text_face.h"

typedef struct _TTF_Font TTF_Font;

namespace twilk {

class TtfTextFace final : public TextFace {
 public:
  static Result<std::unique_ptr<TtfTextFace>> Open(const FontDescription& font);
  ~TtfTextFace() override;
  TtfTextFace(const TtfTextFace&) = delete;
  TtfTextFace& operator=(const TtfTextFace&) = delete;

  // The font file fontconfig chose for the family.
  const std::string& file() const { return file_; }

  int LineHeight() const override { return line_height_; }
  Result<int> Width(std::string_view text) override;
  Result<GlyphMask> Render(std::string_view text) override;

 private:
  TtfTextFace(TTF_Font* font, std::string file);

  TTF_Font* font_;
  std::string file_;
  int line_height_;
};

// Where fontconfig finds the family, after substitution: the file and its face index.
struct FontFile {
  std::string path;
  int index = 0;
};
Result<FontFile> FindFontFile(const FontDescription& font);

}  // namespace twilk
