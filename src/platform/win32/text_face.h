// GdiTextFace: the text adapter of the Windows build. The window's font is asked of GDI by its
// description (the font mapper substitutes a face when the family is absent) and drawn with TextOut.
#pragma once

#include <memory>
#include <string>

#include "surface/text_face.h"

struct HDC__;
struct HFONT__;
struct HBITMAP__;

namespace twilk {

class GdiTextFace final : public TextFace {
 public:
  static Result<std::unique_ptr<GdiTextFace>> Open(const FontDescription& font);
  ~GdiTextFace() override;
  GdiTextFace(const GdiTextFace&) = delete;
  GdiTextFace& operator=(const GdiTextFace&) = delete;

  // The face the font mapper chose for the family, in UTF-8.
  const std::string& face_name() const { return face_name_; }
  // The height of a character cell: the mask's height.
  int CellHeight() const { return cell_height_; }

  int LineHeight() const override { return line_height_; }
  Result<int> Width(std::string_view text) override;
  Result<GlyphMask> Render(std::string_view text) override;

 private:
  GdiTextFace(HDC__* dc, HFONT__* font, HBITMAP__* unselected_bitmap);

  HDC__* dc_;
  HFONT__* font_;
  HBITMAP__* unselected_bitmap_;  // the memory DC's own bitmap, put back before it is deleted
  std::string face_name_;
  int cell_height_ = 0;
  int line_height_ = 0;
  int widest_character_ = 0;
};

}  // namespace twilk
