// Presenting in a real window, on the X display in $DISPLAY (scripts/bench.sh starts an Xvfb):
// the program's window as the X11 port opens it, the program's RasterSurface presenting through
// the port (MIT-SHM).
//
//   BM_PresentRing/R   draws a ring of radius R into the surface and presents the rectangles it
//                      changed, as one cycle of a run does (radius 660 is the last ring drawn at
//                      the window's size and lies wholly outside the client area).
//   BM_RunWindow       whole OnClick runs presenting in the window, split by the timing decorator
//                      into the pause and everything else, against 199,999 precise clock reads.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/vestran.h"
#include "forms/ico_decoder.h"
#include "support/fixtures.h"
#include "support/run_measure.h"
#include "support/x_round_trip.h"
#include "platform/x11/port.h"

namespace twilk::bench {
namespace {

// The program's window as the port opens it, shown through the port's presenter.
class Window final : public DamageSink {
 public:
  explicit Window(const Scene& scene) {
    const FormDescription description = VestranDescription();
    auto icon = DecodeIco(description.icon);
    if (!icon.ok()) Fail("cannot decode the icon", icon.error().description);
    auto opened = port_.OpenWindow(description, 1, icon.value());
    if (!opened.ok()) Fail("cannot open the window", opened.error().description);
    (void)scene;
  }
  Display* display() const { return port_.display(); }
  Status Present(const PixelBuffer& pixels, std::span<const Rect> rects) override {
    return port_.Present(pixels, rects);
  }
  Status PresentAll(const PixelBuffer& pixels) {
    const Rect all = pixels.Bounds();
    return Present(pixels, std::span<const Rect>(&all, 1));
  }
  // Takes the window's events (exposure, mapping) so that none queue up meanwhile.
  void Pump() {
    while (XPending(port_.display()) > 0) {
      XEvent event;
      XNextEvent(port_.display(), &event);
    }
  }

 private:
  [[noreturn]] static void Fail(const char* what, const std::string& why) {
    std::fprintf(stderr, "window bench: %s: %s\n", what, why.c_str());
    std::exit(1);
  }
  X11Port port_;
};

// The program's surface in a window, shown whole once as the form shows it.
struct Shown {
  explicit Shown(Scene& scene) : presenter(scene), surface(scene.NewSurface(nullptr)) {
    surface->SetDamageSink(&presenter);
    Check(presenter.PresentAll(surface->pixels()), "presenting the whole window");
  }
  Window presenter;
  Surface surface;
};

// Counts what a presenter is given, and passes it on.
class CountingSink final : public DamageSink {
 public:
  explicit CountingSink(DamageSink& inner) : inner_(&inner) {}
  Status Present(const PixelBuffer& pixels, std::span<const Rect> rects) override {
    for (const Rect& rect : rects) pixels_ += static_cast<std::int64_t>(rect.width) * rect.height;
    rects_ += static_cast<std::int64_t>(rects.size());
    ++presents_;
    return inner_->Present(pixels, rects);
  }
  std::int64_t rects_ = 0;
  std::int64_t pixels_ = 0;
  std::int64_t presents_ = 0;

 private:
  DamageSink* inner_;
};

void BM_PresentRing(benchmark::State& state) {
  Scene scene;
  Shown shown(scene);
  CountingSink counting(shown.presenter);
  shown.surface->SetDamageSink(&counting);
  const float radius = static_cast<float>(state.range(0));
  const float cx = static_cast<float>(scene.width()) / 2;
  const float cy = static_cast<float>(scene.height()) / 2;
  std::int32_t colour = 0x102030;
  for (auto _ : state) {
    Check(shown.surface->DrawCircle(cx, cy, radius, Colour(colour)), "drawing and presenting a ring");
    colour ^= 0x00FFFFFF;
  }
  state.counters["rects"] = benchmark::Counter(static_cast<double>(counting.rects_), benchmark::Counter::kAvgIterations);
  state.counters["pixels"] = benchmark::Counter(static_cast<double>(counting.pixels_), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PresentRing)->Arg(2)->Arg(360)->Arg(660)->Unit(benchmark::kMicrosecond);

// One request answered by the X server and waited for.
void BM_XRoundTrip(benchmark::State& state) {
  Scene scene;
  Window window(scene);
  XConnection x(window.display());
  for (auto _ : state) x.RoundTrip();
}
BENCHMARK(BM_XRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_RunWindow(benchmark::State& state) {
  Scene scene;
  RunFigures figures;
  std::int64_t presents = 0;
  std::int64_t rects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto shown = std::make_unique<Shown>(scene);
    CountingSink counting(shown->presenter);
    shown->surface->SetDamageSink(&counting);
    shown->presenter.Pump();
    state.ResumeTiming();
    figures = MeasureRun(*shown->surface);
    state.PauseTiming();
    presents = counting.presents_;
    rects = counting.rects_;
    shown.reset();
    state.ResumeTiming();
  }
  ReportRun(state, figures);
  state.counters["presents_per_cycle"] = static_cast<double>(presents) / figures.cycles;
  state.counters["rects_per_cycle"] = static_cast<double>(rects) / figures.cycles;
}
BENCHMARK(BM_RunWindow)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace twilk::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
