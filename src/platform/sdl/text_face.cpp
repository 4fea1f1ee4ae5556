/*
 * Finds a font file for a FontDescription through fontconfig and draws its text with SDL_ttf as
 * one-bit coverage. FindFontFile turns the family, pixel size, weight, slant and scalability into
 * a pattern, lets fontconfig substitute and match, and returns the file and its face index.
 * TtfTextFace::Open starts SDL_ttf where it is not running, opens that face at the pixel size, and
 * sets its style and hinting. Render measures through Width first, so the advance is there even
 * for empty text, then turns the solid rendering into a mask of 0 or 255.
 */
#include "platform/sdl/text_face.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstring>

namespace twilk {
namespace {

RunError FontNotFound(std::string what) { return {error::kFileNotFound, std::move(what)}; }
RunError TextEngineError(std::string what) { return {error::kDeviceError, std::move(what)}; }

// E.g. 400 and 700 become fontconfig's regular and bold weights.
int FontconfigWeight(int windows_weight) {
  // Windows weights run 100..900 like OpenType's; fontconfig maps them itself.
  return static_cast<int>(FcWeightFromOpenTypeDouble(static_cast<double>(windows_weight)));
}

struct PatternFree {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternFree>;

}  // namespace

Result<FontFile> FindFontFile(const FontDescription& font) {
  if (!FcInit()) return TextEngineError("Cannot start fontconfig");
  PatternPtr pattern(FcPatternCreate());
  if (!pattern) return error::OutOfMemory();
  // Kept as a std::string: fontconfig takes a null-terminated string, and the messages below name
  // the family.
  const std::string family(font.family);
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, font.PixelSize());
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, FontconfigWeight(font.weight));
  FcPatternAddInteger(pattern.get(), FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  // Applies the configuration's rules, such as aliases for an absent family; fontconfig fails this
  // only for want of memory.
  if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return error::OutOfMemory();
  // Fills in what the pattern still lacks with fontconfig's defaults, which matching needs.
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
  // A best match of another family still counts; only no match at all is an error.
  if (!match || result != FcResultMatch) return FontNotFound("No font matches \"" + family + "\"");
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
    return FontNotFound("The font matching \"" + family + "\" has no file");
  }
  int index = 0;
  // A match without an index property leaves the index at 0, the file's first face.
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  return FontFile{reinterpret_cast<const char*>(file), index};
}

Result<std::unique_ptr<TtfTextFace>> TtfTextFace::Open(const FontDescription& font) {
  // SDL_ttf is started once; later opens find it running and do not start it again.
  if (TTF_WasInit() == 0 && TTF_Init() != 0) return TextEngineError(std::string("Cannot start SDL_ttf: ") + TTF_GetError());
  auto found = FindFontFile(font);
  if (!found.ok()) return found.error();
  TTF_Font* opened = TTF_OpenFontIndex(found.value().path.c_str(), font.PixelSize(), found.value().index);
  if (opened == nullptr) {
    return FontNotFound("Cannot open the font " + found.value().path + ": " + TTF_GetError());
  }
  int style = TTF_STYLE_NORMAL;
  if (font.underline) style |= TTF_STYLE_UNDERLINE;
  if (font.strikeout) style |= TTF_STYLE_STRIKETHROUGH;
  TTF_SetFontStyle(opened, style);
  // Aliased text, like the circles: every inked pixel is exactly the text colour.
  TTF_SetFontHinting(opened, TTF_HINTING_MONO);
  // The constructor is private, so the face is built with new here.
  return std::unique_ptr<TtfTextFace>(new TtfTextFace(opened, found.value().path));
}

TtfTextFace::TtfTextFace(TTF_Font* font, std::string file)
    : font_(font), file_(std::move(file)), line_height_(TTF_FontLineSkip(font)) {}

TtfTextFace::~TtfTextFace() { TTF_CloseFont(font_); }

Result<int> TtfTextFace::Width(std::string_view text) {
  // SDL_ttf takes a null-terminated string, which a string_view need not be.
  const std::string copy(text);
  int width = 0;
  int height = 0;
  if (TTF_SizeUTF8(font_, copy.c_str(), &width, &height) != 0) {
    return TextEngineError(std::string("Cannot measure text: ") + TTF_GetError());
  }
  return width;
}

Result<GlyphMask> TtfTextFace::Render(std::string_view text) {
  const auto advance = Width(text);
  if (!advance.ok()) return advance.error();
  GlyphMask mask;
  mask.advance = advance.value();
  // Empty text stops here, with its measured advance and a mask of no pixels.
  if (text.empty()) return mask;
  const std::string copy(text);
  // Solid rendering gives an 8-bit surface whose index 0 is the background and 1 the ink.
  SDL_Surface* rendered = TTF_RenderUTF8_Solid(font_, copy.c_str(), SDL_Color{255, 255, 255, 255});
  if (rendered == nullptr) {
    return TextEngineError(std::string("Cannot draw text: ") + TTF_GetError());
  }
  mask.width = rendered->w;
  mask.height = rendered->h;
  mask.coverage.assign(static_cast<std::size_t>(rendered->w) * static_cast<std::size_t>(rendered->h), 0);
  // Locked before its pixels are read.
  SDL_LockSurface(rendered);
  for (int y = 0; y < rendered->h; ++y) {
    // Rows are pitch bytes apart, which can be more than the width.
    const auto* row = static_cast<const std::uint8_t*>(rendered->pixels) + static_cast<std::ptrdiff_t>(y) * rendered->pitch;
    for (int x = 0; x < rendered->w; ++x) {
      // Any non-zero index is ink, so the mask holds only 0 or 255; e.g. with a width of 3, the
      // pixel at x 1, y 1 goes to coverage[1 * 3 + 1] = 4.
      mask.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(rendered->w) + static_cast<std::size_t>(x)] =
          row[x] != 0 ? 255 : 0;
    }
  }
  SDL_UnlockSurface(rendered);
  SDL_FreeSurface(rendered);
  return mask;
}

}  // namespace twilk
