/*
 * Implements the drawing surface over a pixel buffer the object owns. Resize builds a new buffer
 * filled with the background, keeps the overlapping pixels and repaints the new strips from
 * background plus picture. DrawCircle and PrintText turn float coordinates into 64-bit pixel
 * indices, draw into the buffer while collecting changed rectangles in damage_, then Present hands
 * them to the sink if one is set. Text masks are rendered once per distinct string and cached for
 * both TextWidth and PrintText.
 */
#include "surface/raster_surface.h"

#include <cmath>
#include <limits>

namespace twilk {
namespace {

// Pixel coordinates far beyond any buffer are kept in 64 bits; anything past this is off-surface.
constexpr double kFarAway = 1e15;

// Floors rather than truncates, so -0.5 maps to pixel -1, not 0; NaN, infinities and values beyond
// ±1e15 report false, which callers treat as off-surface.
bool ToPixelIndex(float coordinate, std::int64_t& index) {
  if (!std::isfinite(coordinate)) return false;
  const double floored = std::floor(static_cast<double>(coordinate));
  // Range-checked before the cast, since converting a double outside int64 range is undefined.
  if (floored < -kFarAway || floored > kFarAway) return false;
  index = static_cast<std::int64_t>(floored);
  return true;
}

}  // namespace

RasterSurface::RasterSurface(const PixelBuffer& picture, TextFace& face, SurfaceLook look)
    : picture_(&picture), face_(&face), look_(look) {}

Status RasterSurface::Resize(int width, int height) {
  // The default buffer is 0 by 0, so a first Resize to a nonzero size always proceeds.
  if (width == buffer_.width() && height == buffer_.height()) return {};
  auto resized = PixelBuffer::Create(width, height, look_.background);
  // On failure the old buffer stays in place unchanged.
  if (!resized.ok()) return resized.error();
  PixelBuffer next = std::move(resized.value());
  // The overlap at the origin; for example, 800x600 resized to 1000x500 keeps {0,0,800,500}.
  const Rect kept = buffer_.Bounds().Intersect(next.Bounds());
  next.Blit(buffer_, 0, 0, kept);
  buffer_ = std::move(next);
  // Repaint what lies right of and below the old area.
  Repaint({kept.Right(), 0, width - kept.Right(), height});
  // Continuing the example, the first strip is {800,0,200,500} over the full height, covering the
  // corner too, and this one is {0,500,800,0}, which is empty and skipped.
  Repaint({0, kept.Bottom(), kept.Right(), height - kept.Bottom()});
  return {};
}

// Background first, then the picture on top; where the picture ends the background remains. No
// damage is recorded and nothing is presented here.
void RasterSurface::Repaint(const Rect& area) {
  buffer_.Fill(area, look_.background);
  buffer_.Blit(*picture_, 0, 0, area);
}

Result<float> RasterSurface::SurfaceWidth() { return static_cast<float>(buffer_.width()); }
Result<float> RasterSurface::SurfaceHeight() { return static_cast<float>(buffer_.height()); }

// Off-buffer and non-finite points give kOutsideColour as a successful result, not an error.
Result<Colour> RasterSurface::ColourAt(float x, float y) {
  std::int64_t px = 0;
  std::int64_t py = 0;
  if (!ToPixelIndex(x, px) || !ToPixelIndex(y, py)) return kOutsideColour;
  if (px < 0 || py < 0 || px >= buffer_.width() || py >= buffer_.height()) return kOutsideColour;
  return buffer_.ColourAt(static_cast<int>(px), static_cast<int>(py));
}

// The upper bound keeps the rounded radius within int for DrawCircleOutline.
Status RasterSurface::DrawCircle(float cx, float cy, float radius, Colour colour) {
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius) || radius < 0 ||
      radius > static_cast<float>(std::numeric_limits<int>::max() / 2)) {
    return error::InvalidArgument();
  }
  // Set before the colour and coordinate checks, so the print position becomes the centre even
  // when nothing is drawn.
  print_position_ = {cx, cy};
  // -1 is no colour: such a circle draws nothing.
  if (colour.IsOutside()) return {};
  std::int64_t px = 0;
  std::int64_t py = 0;
  if (!ToPixelIndex(cx, px) || !ToPixelIndex(cy, py)) return {};
  // Cleared per operation so Present reports only this circle's rectangles.
  damage_.clear();
  // lround rounds halves away from zero: a radius of 2.5 draws as 3.
  DrawCircleOutline(buffer_, px, py, static_cast<int>(std::lround(radius)), colour, damage_);
  return Present();
}

// std::less<> lets find take a string_view without building a string; a failed Render is not
// cached, so it is tried again next time.
Result<const GlyphMask*> RasterSurface::Mask(std::string_view text) {
  if (auto found = masks_.find(text); found != masks_.end()) return &found->second;
  auto rendered = face_->Render(text);
  if (!rendered.ok()) return rendered.error();
  // The returned pointer stays valid later because map insertions do not move existing nodes.
  const auto [inserted, added] = masks_.emplace(std::string(text), std::move(rendered.value()));
  return &inserted->second;
}

Result<float> RasterSurface::TextWidth(std::string_view text) {
  auto mask = Mask(text);
  if (!mask.ok()) return mask.error();
  return static_cast<float>(mask.value()->advance);
}

Status RasterSurface::PrintText(std::string_view text, TextEnding ending) {
  auto found = Mask(text);
  if (!found.ok()) return found.error();
  const GlyphMask& mask = *found.value();
  const PrintPosition at = print_position_;
  // The position moves even if the text lands off-surface. Continues from (508,370) with advance
  // 56 gives (564,370).
  if (ending == EndsLine) {
    print_position_ = {0, at.y + static_cast<float>(face_->LineHeight())};
  } else {
    print_position_ = {at.x + static_cast<float>(mask.advance), at.y};
  }
  std::int64_t left = 0;
  std::int64_t top = 0;
  if (!ToPixelIndex(at.x, left) || !ToPixelIndex(at.y, top)) return {};
  damage_.clear();
  Blend(mask, left, top, damage_);
  return Present();
}

// left and top may be negative or past the buffer, hence 64-bit clipping.
void RasterSurface::Blend(const GlyphMask& mask, std::int64_t left, std::int64_t top, std::vector<Rect>& damage) {
  // Clip once against the buffer; the loops below stay inside it.
  const std::int64_t l = std::max<std::int64_t>(left, 0);
  const std::int64_t t = std::max<std::int64_t>(top, 0);
  const std::int64_t r = std::min<std::int64_t>(left + mask.width, buffer_.width());
  const std::int64_t b = std::min<std::int64_t>(top + mask.height, buffer_.height());
  if (l >= r || t >= b) return;
  const std::uint32_t ink = look_.text_colour.ToPixel();
  for (std::int64_t y = t; y < b; ++y) {
    const std::uint8_t* coverage =
        &mask.coverage[static_cast<std::size_t>(y - top) * static_cast<std::size_t>(mask.width)];
    std::uint32_t* row = buffer_.Row(static_cast<int>(y));
    for (std::int64_t x = l; x < r; ++x) {
      // Mask coverage is indexed from the mask's own origin, so x - left and y - top.
      const std::uint32_t alpha = coverage[x - left];
      if (alpha == 0) continue;
      if (alpha == 255) {
        row[x] = ink;
        continue;
      }
      const std::uint32_t under = row[x];
      std::uint32_t blended = 0;
      // Blends the three channels at shifts 0, 8 and 16, leaving the top byte 0; +127 rounds to
      // nearest: ink 255 over 0 at alpha 128 gives 32767 / 255 = 128.
      for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t a = (ink >> shift) & 0xFF;
        const std::uint32_t u = (under >> shift) & 0xFF;
        blended |= ((a * alpha + u * (255 - alpha) + 127) / 255) << shift;
      }
      row[x] = blended;
    }
  }
  // One rectangle for the whole clipped mask box, changed pixels or not.
  damage.push_back({static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l), static_cast<int>(b - t)});
}

Status RasterSurface::Present() {
  // With no sink or no damage this succeeds without presenting; otherwise the sink's status is
  // returned.
  if (sink_ == nullptr || damage_.empty()) return {};
  return sink_->Present(buffer_, damage_);
}

}  // namespace twilk
