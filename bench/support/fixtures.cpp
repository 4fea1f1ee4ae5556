/*
 * Builds the benchmarks' fixtures: a Scene keeps the window's description and its opened
 * resources, and NewSurface turns them into a FormSurface sized to the client area with the given
 * sink attached. Each step goes through Check, so a failing step ends the process instead of
 * reaching a benchmark.
 */
#include "support/fixtures.h"

#include <cstdio>
#include <cstdlib>

#include "app/vestran.h"

namespace twilk::bench {

void Check(const Status& status, const char* what) {
  if (status.ok()) return;
  std::fprintf(stderr, "bench: %s: run-time error %d: %s\n", what, status.error().number,
               status.error().description.c_str());
  std::exit(1);
}

Scene::Scene() : form_(VestranDescription()) {}

Surface Scene::NewSurface(DamageSink* sink) {
  auto parts = FormSurface::Create(form_, *resources_);
  Check(parts.status(), "making the surface from the window's description");
  Surface surface(std::move(parts.value()));
  Check(surface->Resize(width(), height()), "sizing the surface");
  surface->SetDamageSink(sink);
  return surface;
}

void Scene::MovePrintPosition(RasterSurface& surface, float x, float y) {
  // A circle in no colour draws nothing and leaves the print position at its centre.
  Check(surface.DrawCircle(x, y, 0, kOutsideColour), "moving the print position");
}

}  // namespace twilk::bench
