// RasterSurface: the client area as a pixel buffer the core owns. It shows the background colour
// with the picture at the top-left, takes circles and text, reads pixels back, and tells a
// DamageSink which rectangles changed so that the window can present them as they are drawn.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "surface/circle.h"
#include "surface/drawing_surface.h"
#include "surface/pixel_buffer.h"
#include "surface/text_face.h"

namespace twilk {

class DamageSink {
 public:
  virtual ~DamageSink() = default;
  // Shows these rectangles of `pixels` (the surface's whole buffer) on the screen.
  virtual Status Present(const PixelBuffer& pixels, std::span<const Rect> rects) = 0;
};

struct SurfaceLook {
  Colour background = kYellow;
  Colour text_colour = kDarkBlue;
};

class RasterSurface final : public DrawingSurface {
 public:
  // The picture and the face must outlive the surface. The surface starts with no area: Resize it.
  RasterSurface(const PixelBuffer& picture, TextFace& face, SurfaceLook look);

  // A new client size: what is still inside keeps its pixels, the new parts are repainted.
  Status Resize(int width, int height);
  // Drawing is not retained: the area shows the background colour and the picture again.
  void Repaint(const Rect& area);
  void SetDamageSink(DamageSink* sink) { sink_ = sink; }

  const PixelBuffer& pixels() const { return buffer_; }
  int LineHeight() const { return face_->LineHeight(); }

  Result<float> SurfaceWidth() override;
  Result<float> SurfaceHeight() override;
  Result<Colour> ColourAt(float x, float y) override;
  Status DrawCircle(float cx, float cy, float radius, Colour colour) override;
  Status PrintText(std::string_view text, TextEnding ending) override;
  Result<float> TextWidth(std::string_view text) override;
  PrintPosition CurrentPrintPosition() const override { return print_position_; }

 private:
  Result<const GlyphMask*> Mask(std::string_view text);
  void Blend(const GlyphMask& mask, std::int64_t left, std::int64_t top, std::vector<Rect>& damage);
  Status Present();

  const PixelBuffer* picture_;
  TextFace* face_;
  SurfaceLook look_;
  PixelBuffer buffer_;
  PrintPosition print_position_;
  DamageSink* sink_ = nullptr;
  std::vector<Rect> damage_;
  // The handler prints the same seven texts over and over: render each once.
  std::map<std::string, GlyphMask, std::less<>> masks_;
};

}  // namespace twilk
