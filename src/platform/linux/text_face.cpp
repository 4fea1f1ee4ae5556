#include "platform/linux/text_face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/linux/utf8.h"

namespace twilk {
namespace {

RunError FontNotFound(std::string what) { return {error::kFileNotFound, std::move(what)}; }
RunError TextEngineError(std::string what) { return {error::kDeviceError, std::move(what)}; }

// FreeType's own words for its error codes, from its list of them.
struct FreeTypeError {
  int code;
  const char* message;
};
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {e, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
constexpr FreeTypeError kFreeTypeErrors[] =
#include FT_ERRORS_H

std::string FreeTypeMessage(FT_Error error) {
  for (const FreeTypeError& known : kFreeTypeErrors) {
    if (known.message != nullptr && known.code == error) return known.message;
  }
  return "FreeType error " + std::to_string(error);
}

// 26.6 fixed point to whole pixels, rounding down and up, with SDL_ttf's arithmetic.
int Floor26(FT_Pos value) { return static_cast<int>((value & -64) / 64); }
int Ceil26(FT_Pos value) { return Floor26(value + 63); }

// Hinted for an aliased rendering, which is what places and draws every glyph.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO;

int FontconfigWeight(int windows_weight) {
  // Windows weights run 100..900 like OpenType's; fontconfig maps them itself.
  return static_cast<int>(FcWeightFromOpenTypeDouble(static_cast<double>(windows_weight)));
}

struct PatternFree {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternFree>;

// A Unicode character map, in the order of preference SDL_ttf had: UCS-4 first, then the
// 16-bit Unicode and symbol maps. The face keeps FreeType's own choice when none is there.
FT_CharMap PreferredCharmap(FT_Face face) {
  for (int i = 0; i < face->num_charmaps; ++i) {
    const FT_CharMap map = face->charmaps[i];
    if (map->platform_id == 3 && map->encoding_id == 10) return map;
  }
  for (int i = 0; i < face->num_charmaps; ++i) {
    const FT_CharMap map = face->charmaps[i];
    if ((map->platform_id == 3 && (map->encoding_id == 1 || map->encoding_id == 0)) ||
        (map->platform_id == 2 && map->encoding_id == 1) || map->platform_id == 0) {
      return map;
    }
  }
  return nullptr;
}

// Aliased: a pixel is inked or not, nothing between.
constexpr std::uint8_t kInk = 255;

// One row of a rendered bitmap as coverage; a glyph drawn from a font's grey bitmaps is inked
// where its top bit is set.
void InkRow(const FT_Bitmap& bitmap, const std::uint8_t* source, std::uint8_t* ink) {
  for (unsigned x = 0; x < bitmap.width; ++x) {
    unsigned top_bit = 0;
    switch (bitmap.pixel_mode) {
      case FT_PIXEL_MODE_MONO:
        top_bit = source[x / 8] >> (7 - x % 8);
        break;
      case FT_PIXEL_MODE_GRAY2:
        top_bit = source[x / 4] >> (7 - 2 * (x % 4));
        break;
      case FT_PIXEL_MODE_GRAY4:
        top_bit = source[x / 2] >> (7 - 4 * (x % 2));
        break;
      default:
        top_bit = source[x] >> 7;
        break;
    }
    ink[x] = (top_bit & 1) != 0 ? kInk : 0;
  }
}

}  // namespace

Result<FontFile> FindFontFile(const FontDescription& font) {
  if (!FcInit()) return TextEngineError("Cannot start fontconfig");
  PatternPtr pattern(FcPatternCreate());
  if (!pattern) return error::OutOfMemory();
  const std::string family(font.family);
  if (!FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str())) ||
      !FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, font.PixelSize()) ||
      !FcPatternAddInteger(pattern.get(), FC_WEIGHT, FontconfigWeight(font.weight)) ||
      !FcPatternAddInteger(pattern.get(), FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN) ||
      !FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue)) {
    return error::OutOfMemory();
  }
  if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return error::OutOfMemory();
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match || result != FcResultMatch) return FontNotFound("No font matches \"" + family + "\"");
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
    return FontNotFound("The font matching \"" + family + "\" has no file");
  }
  // A file without an index holds one face, the first.
  int index = 0;
  if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  return FontFile{reinterpret_cast<const char*>(file), index};
}

Result<std::unique_ptr<FreeTypeTextFace>> FreeTypeTextFace::Open(const FontDescription& font) {
  auto found = FindFontFile(font);
  if (!found.ok()) return found.error();
  return OpenFile(found.value(), font);
}

Result<std::unique_ptr<FreeTypeTextFace>> FreeTypeTextFace::OpenFile(const FontFile& file,
                                                                     const FontDescription& font) {
  FT_Library library = nullptr;
  if (const FT_Error failed = FT_Init_FreeType(&library); failed != 0) {
    return TextEngineError("Cannot start FreeType: " + FreeTypeMessage(failed));
  }
  std::unique_ptr<FreeTypeTextFace> face(new FreeTypeTextFace(library, file.path));
  if (const FT_Error failed = FT_New_Face(library, file.path.c_str(), file.index, &face->face_); failed != 0) {
    face->face_ = nullptr;
    // The words the program has always given for a font file it cannot read.
    const std::string why = failed == FT_Err_Cannot_Open_Resource
                                ? "Couldn't open " + file.path
                                : "Couldn't load font file: " + FreeTypeMessage(failed);
    return FontNotFound("Cannot open the font " + file.path + ": " + why);
  }
  if (Status set_up = face->SetUp(font); !set_up.ok()) return set_up.error();
  return face;
}

FreeTypeTextFace::FreeTypeTextFace(FT_Library library, std::string file)
    : library_(library), file_(std::move(file)) {}

FreeTypeTextFace::~FreeTypeTextFace() {
  if (face_ != nullptr) FT_Done_Face(face_);
  FT_Done_FreeType(library_);
}

Status FreeTypeTextFace::SetUp(const FontDescription& font) {
  const auto cannot_open = [&](const std::string& why) {
    return FontNotFound("Cannot open the font " + file_ + ": " + why);
  };
  if (const FT_CharMap map = PreferredCharmap(face_); map != nullptr) {
    // Should the face refuse the map, the one FreeType chose on opening serves as well.
    static_cast<void>(FT_Set_Charmap(face_, map));
  }
  const int pixels = font.PixelSize();
  if (FT_IS_SCALABLE(face_)) {
    // At FreeType's 72 dots per inch a point is a pixel.
    if (const FT_Error failed = FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(pixels) * 64, 0, 0); failed != 0) {
      return cannot_open("Couldn't set font size: " + FreeTypeMessage(failed));
    }
  } else {
    if (face_->num_fixed_sizes <= 0) return cannot_open("Couldn't select size : no num_fixed_sizes");
    // A bitmap font's sizes are chosen by their number in the file.
    const int strike = std::clamp(pixels, 0, face_->num_fixed_sizes - 1);
    if (const FT_Error failed = FT_Select_Size(face_, strike); failed != 0) {
      return cannot_open("Couldn't select size: " + FreeTypeMessage(failed));
    }
  }

  int underline_offset = 0;
  if (FT_IS_SCALABLE(face_)) {
    const FT_Fixed scale = face_->size->metrics.y_scale;
    ascent_ = Ceil26(FT_MulFix(face_->ascender, scale));
    height_ = Ceil26(FT_MulFix(face_->ascender - face_->descender, scale));
    line_skip_ = Ceil26(FT_MulFix(face_->height, scale));
    underline_offset = Floor26(FT_MulFix(face_->underline_position, scale));
    line_thickness_ = Floor26(FT_MulFix(face_->underline_thickness, scale));
  } else {
    ascent_ = Ceil26(face_->size->metrics.ascender);
    height_ = Ceil26(face_->size->metrics.height);
    line_skip_ = height_;
    underline_offset = Ceil26(face_->size->metrics.descender) / 2;
    line_thickness_ = 1;
  }
  line_thickness_ = std::max(line_thickness_, 1);
  underline_top_row_ = std::max(ascent_ - underline_offset - 1, 0);
  strikeout_top_row_ = std::max(height_ / 2, 0);
  underline_ = font.underline;
  strikeout_ = font.strikeout;
  // The mask is tall enough for the lines it carries.
  if (underline_) height_ = std::max(height_, underline_top_row_ + line_thickness_);
  if (strikeout_) height_ = std::max(height_, strikeout_top_row_ + line_thickness_);
  return {};
}

Result<const FreeTypeTextFace::Glyph*> FreeTypeTextFace::GlyphOf(unsigned index) {
  if (const auto known = glyphs_.find(index); known != glyphs_.end()) return &known->second;
  if (const FT_Error failed = FT_Load_Glyph(face_, index, kLoadFlags); failed != 0) {
    return TextEngineError("Couldn't find glyph: " + FreeTypeMessage(failed));
  }
  const FT_GlyphSlot slot = face_->glyph;
  Glyph glyph;
  glyph.advance = static_cast<int>(slot->advance.x);
  // An outline has no bitmap yet: its box is its hinted metrics, rounded outwards.
  glyph.box_left = slot->bitmap_left;
  glyph.box_top = slot->bitmap_top;
  glyph.box_rows = static_cast<int>(slot->bitmap.rows);
  glyph.box_width = static_cast<int>(slot->bitmap.width);
  if (glyph.box_left == 0 && glyph.box_top == 0 && glyph.box_rows == 0 && glyph.box_width == 0) {
    const FT_Glyph_Metrics& metrics = slot->metrics;
    const int min_x = Floor26(metrics.horiBearingX);
    const int max_x = Ceil26(metrics.horiBearingX + metrics.width);
    const int max_y = Floor26(metrics.horiBearingY);
    const int min_y = max_y - Ceil26(metrics.height);
    glyph.box_left = min_x;
    glyph.box_top = max_y;
    glyph.box_rows = max_y - min_y;
    glyph.box_width = max_x - min_x;
  }

  if (const FT_Error failed = FT_Render_Glyph(slot, FT_RENDER_MODE_MONO); failed != 0) {
    return TextEngineError("Couldn't find glyph: " + FreeTypeMessage(failed));
  }
  const FT_Bitmap& bitmap = slot->bitmap;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.rows = glyph.width == 0 ? 0 : static_cast<int>(bitmap.rows);
  glyph.ink.assign(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.rows), 0);
  for (int y = 0; y < glyph.rows; ++y) {
    InkRow(bitmap, bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch,
           glyph.ink.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(glyph.width));
  }
  return &glyphs_.emplace(index, std::move(glyph)).first->second;
}

Result<FreeTypeTextFace::Layout> FreeTypeTextFace::LayOut(std::string_view text) {
  // Up to the first NUL, as the C string the text always went out as.
  text = text.substr(0, text.find('\0'));
  Layout layout;
  layout.glyphs.reserve(text.size());
  int x = 0;
  int min_x = 0;
  int max_x = 0;
  int min_y = 0;
  int max_y = height_;
  // Each glyph where the last one's hinted advance left the pen, unkerned, on one baseline.
  for (std::size_t at = 0; at < text.size();) {
    const unsigned index = FT_Get_Char_Index(face_, NextCodePoint(text, at));
    const auto glyph = GlyphOf(index);
    if (!glyph.ok()) return glyph.error();
    const Placed placed{index, x, ascent_ * 64};
    x += glyph.value()->advance;
    layout.glyphs.push_back(placed);
    const int left = Floor26(placed.x) + glyph.value()->box_left;
    const int top = Floor26(placed.y) - glyph.value()->box_top;
    min_x = std::min(min_x, left);
    max_x = std::max(max_x, left + glyph.value()->box_width);
    min_y = std::min(min_y, top);
    max_y = std::max(max_y, top + glyph.value()->box_rows);
  }
  // The pen's last position counts, so that a text of spaces has a width.
  max_x = std::max(max_x, Floor26(x));
  layout.x_start = -min_x;
  layout.y_start = -min_y;
  layout.width = max_x - min_x;
  layout.height = max_y - min_y;
  return layout;
}

Result<int> FreeTypeTextFace::Width(std::string_view text) {
  auto layout = LayOut(text);
  if (!layout.ok()) return RunError{layout.error().number, "Cannot measure text: " + layout.error().description};
  return layout.value().width;
}

Result<GlyphMask> FreeTypeTextFace::Render(std::string_view text) {
  auto laid_out = LayOut(text);
  if (!laid_out.ok()) {
    return RunError{laid_out.error().number, "Cannot measure text: " + laid_out.error().description};
  }
  const Layout& layout = laid_out.value();
  GlyphMask mask;
  mask.advance = layout.width;
  if (text.empty()) return mask;
  if (layout.width == 0) return TextEngineError("Cannot draw text: Text has zero width");
  mask.width = layout.width;
  mask.height = layout.height;
  std::vector<std::uint8_t>& ink = mask.coverage;
  ink.assign(static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height), 0);
  for (const Placed& placed : layout.glyphs) {
    const Glyph& glyph = glyphs_.at(placed.index);
    // Where the bitmap lands, clipped to the text's box: a glyph drawn wider than its metrics
    // say loses what falls outside.
    const int x = layout.x_start + Floor26(placed.x) + glyph.left;
    const int y = layout.y_start + Floor26(placed.y) - glyph.top;
    const int from_x = std::max(0, -x);
    const int to_x = std::min(glyph.width, mask.width - x);
    const int from_y = std::max(0, -y);
    const int to_y = std::min(glyph.rows, mask.height - y);
    for (int row = from_y; row < to_y; ++row) {
      const std::uint8_t* source = glyph.ink.data() + static_cast<std::ptrdiff_t>(row) * glyph.width;
      std::uint8_t* target = ink.data() + static_cast<std::ptrdiff_t>(y + row) * mask.width;
      for (int column = from_x; column < to_x; ++column) target[x + column] |= source[column];
    }
  }
  // The lines run the mask's whole width, cut at its bottom.
  const auto draw_line = [&](int top_row) {
    const int row = layout.y_start + top_row;
    const int bottom = std::min(row + line_thickness_, mask.height);
    for (int y = std::max(row, 0); y < bottom; ++y) {
      std::fill_n(ink.begin() + static_cast<std::ptrdiff_t>(y) * mask.width, mask.width, kInk);
    }
  };
  if (underline_) draw_line(underline_top_row_);
  if (strikeout_) draw_line(strikeout_top_row_);
  return mask;
}

}  // namespace twilk
