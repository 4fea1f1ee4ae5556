#include "support/fixtures.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/sdl/sdl_picture.h"
#include "app/vestran.h"

namespace twilk::bench {

void Check(const Status& status, const char* what) {
  if (status.ok()) return;
  std::fprintf(stderr, "bench: %s: run-time error %d: %s\n", what, status.error().number,
               status.error().description.c_str());
  std::exit(1);
}

Scene::Scene() : form_(VestranDescription()) {
  auto picture = DecodePicture(form_.picture);
  Check(picture.status(), "decoding the picture");
  picture_ = std::move(picture.value());
  auto face = TtfTextFace::Open(form_.font);
  Check(face.status(), "opening the font");
  face_ = std::move(face.value());
}

Scene::~Scene() = default;

std::unique_ptr<RasterSurface> Scene::NewSurface(DamageSink* sink) {
  auto surface = std::make_unique<RasterSurface>(picture_, *face_, SurfaceLook{form_.back_colour, form_.fore_colour});
  Check(surface->Resize(width(), height()), "sizing the surface");
  surface->SetDamageSink(sink);
  return surface;
}

void Scene::MovePrintPosition(RasterSurface& surface, float x, float y) {
  // A circle in no colour draws nothing and leaves the print position at its centre.
  Check(surface.DrawCircle(x, y, 0, kOutsideColour), "moving the print position");
}

}  // namespace twilk::bench
