// Presenting in a real window, on the X display in $DISPLAY (scripts/bench.sh starts an Xvfb):
// an SDL window set up as the program's is (plain framebuffer, no acceleration), the program's
// RasterSurface presenting through the SDL platform's WindowPresenter.
//
//   BM_PresentRing/R   draws a ring of radius R into the surface and presents the rectangles it
//                      changed, as one cycle of a run does (radius 660 is the last ring drawn at
//                      the window's size and lies wholly outside the client area).
//   BM_RunWindow       whole OnClick runs presenting in the window, split by the timing decorator
//                      into the pause and everything else, against 199,999 precise clock reads.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/sdl/window_presenter.h"
#include "support/fixtures.h"
#include "support/run_measure.h"
#include "support/x_round_trip.h"

namespace twilk::bench {
namespace {

class Window {
 public:
  explicit Window(const Scene& scene) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) Fail("cannot open the display");  // set up by main
    window_ = SDL_CreateWindow("twilk window bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, scene.width(),
                               scene.height(), SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) Fail("cannot create the window");
    Pump();
  }
  ~Window() {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  SDL_Window* get() const { return window_; }
  // Lets SDL take the window's events (exposure, mapping) so that none queue up meanwhile.
  static void Pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
    }
  }

 private:
  [[noreturn]] static void Fail(const char* what) {
    std::fprintf(stderr, "window bench: %s: %s\n", what, SDL_GetError());
    std::exit(1);
  }
  SDL_Window* window_ = nullptr;
};

// The program's surface in a window, shown whole once as the form shows it.
struct Shown {
  explicit Shown(Scene& scene) : window(scene), surface(scene.NewSurface(nullptr)), presenter(window.get()) {
    surface->SetDamageSink(&presenter);
    Check(presenter.PresentAll(surface->pixels()), "presenting the whole window");
  }
  Window window;
  Surface surface;
  WindowPresenter presenter;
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

// One request answered by the X server and waited for: what every present ends with, since SDL
// synchronises with the server after uploading the rectangles.
void BM_XRoundTrip(benchmark::State& state) {
  Scene scene;
  Window window(scene);
  XConnection x(window.get());
  if (!x.ok()) {
    state.SkipWithError("not an X11 window");
    return;
  }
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
    Window::Pump();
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

// SDL's video is set up once for the whole process, and each window's set-up only counts a user
// of it: taking the X11 driver down and up again between benchmarks failed now and then on an X
// server that had seen many clients ("x11 not available"), which no program does.
int main(int argc, char** argv) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "window bench: cannot open the display: %s\n", SDL_GetError());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return 0;
}
