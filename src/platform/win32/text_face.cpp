// GdiTextFace: GDI's font mapper, text extents and TextOut into a DIB section.
#include "platform/win32/text_face.h"

#include "platform/win32/bitmap_info.h"
#include "platform/win32/unicode.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace twilk {
namespace {

// A font CreateFontIndirectW refuses is reported as not found; a GDI call that fails later is
// reported as a device error.
RunError FontNotFound(std::string what) { return {error::kFileNotFound, std::move(what)}; }
RunError TextEngineError(std::string what) { return {error::kDeviceError, std::move(what)}; }

// The first call asks for the size including the terminator, so "Arial" gives 6; the buffer is
// filled and the resize drops the terminator, leaving 5 bytes. A size of 0 (failure) or 1 (empty
// input) gives an empty string.
std::string Narrow(const wchar_t* text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
  narrow.resize(static_cast<std::size_t>(length) - 1);
  return narrow;
}

// Sizes are in points at 96 dots per inch, as the forms runtime's pixels are; a negative height
// asks for the character height rather than the cell height.
LOGFONTW LogicalFont(const FontDescription& font) {
  LOGFONTW logical{};
  logical.lfHeight = -font.PixelSize();
  logical.lfWeight = font.weight;
  logical.lfItalic = font.italic ? TRUE : FALSE;
  logical.lfUnderline = font.underline ? TRUE : FALSE;
  logical.lfStrikeOut = font.strikeout ? TRUE : FALSE;
  logical.lfCharSet = static_cast<BYTE>(font.charset);
  logical.lfOutPrecision = OUT_DEFAULT_PRECIS;
  logical.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  // Aliased text, like the circles: every inked pixel is exactly the text colour.
  logical.lfQuality = NONANTIALIASED_QUALITY;
  logical.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  const std::wstring family = Widen(font.family);
  // At most LF_FACESIZE - 1 characters go into the zeroed array, so a longer family is cut short
  // and the last element stays the terminator.
  const std::size_t copied = std::min(family.size(), static_cast<std::size_t>(LF_FACESIZE - 1));
  std::copy_n(family.begin(), copied, logical.lfFaceName);
  return logical;
}

}  // namespace

Result<std::unique_ptr<GdiTextFace>> GdiTextFace::Open(const FontDescription& font) {
  const LOGFONTW logical = LogicalFont(font);
  HFONT handle = CreateFontIndirectW(&logical);
  if (handle == nullptr) return FontNotFound("Cannot create the font \"" + std::string(font.family) + "\"");
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) {
    DeleteObject(handle);
    return RunError{error::kOutOfMemory, "Out of memory: cannot create a device context for text"};
  }
  // The font stays selected for the face's whole life, so every later measure and draw on this DC
  // uses it.
  SelectObject(dc, handle);
  // A memory DC starts with a 1 x 1 monochrome bitmap; Render swaps its own in and out.
  auto* own_bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
  // From here the face owns the DC and the font, so the early return on a metrics failure frees
  // both through the destructor.
  std::unique_ptr<GdiTextFace> face(new GdiTextFace(dc, handle, own_bitmap));

  TEXTMETRICW metrics{};
  if (!GetTextMetricsW(dc, &metrics)) return TextEngineError("Cannot read the metrics of \"" + std::string(font.family) + "\"");
  face->cell_height_ = metrics.tmHeight;
  face->line_height_ = metrics.tmHeight + metrics.tmExternalLeading;
  // At least one pixel even when the metrics report a zero maximum width, plus the overhang GDI
  // adds to synthesised styles.
  face->widest_character_ = std::max<int>(metrics.tmMaxCharWidth, 1) + metrics.tmOverhang;
  wchar_t name[LF_FACESIZE] = {};
  if (GetTextFaceW(dc, LF_FACESIZE, name) > 0) face->face_name_ = Narrow(name);
  return face;
}

GdiTextFace::GdiTextFace(HDC__* dc, HFONT__* font, HBITMAP__* unselected_bitmap)
    : dc_(dc), font_(font), unselected_bitmap_(unselected_bitmap) {}

GdiTextFace::~GdiTextFace() {
  // The stock font takes the created one's place in the DC before the DC and then the font are
  // deleted.
  SelectObject(dc_, GetStockObject(SYSTEM_FONT));
  DeleteDC(dc_);
  DeleteObject(font_);
}

Result<int> GdiTextFace::Width(std::string_view text) {
  const std::wstring wide = Widen(text);
  // Text that widens to nothing measures 0 without a call to GDI.
  if (wide.empty()) return 0;
  SIZE extent{};
  if (!GetTextExtentPoint32W(dc_, wide.data(), static_cast<int>(wide.size()), &extent)) {
    return TextEngineError("Cannot measure text");
  }
  return static_cast<int>(extent.cx);
}

Result<GlyphMask> GdiTextFace::Render(std::string_view text) {
  const auto advance = Width(text);
  if (!advance.ok()) return advance.error();
  GlyphMask mask;
  mask.advance = advance.value();
  // Nothing to draw: the mask carries only the advance.
  if (advance.value() == 0) return mask;

  // Italic and some bitmap faces ink past the advance: room for one more character.
  const int width = advance.value() + widest_character_;
  const int height = cell_height_;
  const BITMAPINFO info = TopDownBitmapInfo(width, height);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) return RunError{error::kOutOfMemory, "Out of memory: cannot draw text"};
  // Four bytes per pixel. The DIB starts all zero, so any pixel with colour afterwards was inked
  // by TextOut.
  std::memset(bits, 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);

  SelectObject(dc_, bitmap);
  SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, RGB(255, 255, 255));
  const std::wstring wide = Widen(text);
  const BOOL drawn = TextOutW(dc_, 0, 0, wide.data(), static_cast<int>(wide.size()));
  // GDI may batch drawing; the flush makes the text reach the DIB's memory before its bits are
  // read directly.
  GdiFlush();

  std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  int inked_width = advance.value();
  // Any colour in a pixel's low 24 bits counts as full coverage. Its column is i % width: with
  // width 52, index 148 is column 44, so the inked width becomes at least 45.
  for (std::size_t i = 0; i < coverage.size(); ++i) {
    if ((pixels[i] & 0x00FFFFFFu) == 0) continue;
    coverage[i] = 255;
    inked_width = std::max(inked_width, static_cast<int>(i % static_cast<std::size_t>(width)) + 1);
  }
  // The DC's own bitmap goes back in before the DIB is deleted. This runs before the drawn check,
  // so a failed TextOut still frees the DIB.
  SelectObject(dc_, unselected_bitmap_);
  DeleteObject(bitmap);
  if (!drawn) return TextEngineError("Cannot draw text");

  // Only the columns up to the last inked one (and at least the advance) are kept.
  mask.width = inked_width;
  mask.height = height;
  mask.coverage.resize(static_cast<std::size_t>(inked_width) * static_cast<std::size_t>(height));
  // Rows are read from the scratch buffer at stride width and written to the mask at stride
  // inked_width, which drops the blank columns on the right.
  for (int y = 0; y < height; ++y) {
    std::copy_n(coverage.begin() + static_cast<std::ptrdiff_t>(y) * width, inked_width,
                mask.coverage.begin() + static_cast<std::ptrdiff_t>(y) * inked_width);
  }
  return mask;
}

}  // namespace twilk
