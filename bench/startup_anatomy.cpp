// twilk_startup_anatomy: where the time from process start to the first frame goes. It does what
// the window does before its first frame, step by step through the same calls (SDL's video with
// the window's hints, the picture, the font, a hidden window, showing it and presenting the whole
// client area), and prints how long each step took as one JSON object. Run it as a fresh process
// each time: the first time in a process is what start-up pays.
//
//   twilk_startup_anatomy [SPAWN_NS]
//
// SPAWN_NS is std::chrono::steady_clock's count just before the process was started; with it the
// dynamic loader's share (start to main) is printed too.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/sdl_picture.h"
#include "platform/sdl/ttf_text_face.h"
#include "app/vestran.h"
#include "forms/ico_decoder.h"
#include "platform/sdl/window_presenter.h"
#include "surface/raster_surface.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Step {
  const char* name;
  double ms;
};

class Stopwatch {
 public:
  void Lap(const char* name) {
    const auto now = Clock::now();
    steps_.push_back({name, std::chrono::duration<double, std::milli>(now - last_).count()});
    last_ = now;
  }
  void AddBefore(const char* name, double ms) { steps_.insert(steps_.begin(), {name, ms}); }
  const std::vector<Step>& steps() const { return steps_; }
  Clock::time_point start() const { return start_; }

 private:
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_ = start_;
  std::vector<Step> steps_;
};

[[noreturn]] void Fail(const char* what, const std::string& why) {
  std::fprintf(stderr, "twilk_startup_anatomy: %s: %s\n", what, why.c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace twilk;
  Stopwatch watch;
  const FormDescription form = VestranDescription();

  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) Fail("video", SDL_GetError());
  watch.Lap("video_init");

  auto picture = DecodePicture(form.picture);
  if (!picture.ok()) Fail("picture", picture.error().description);
  watch.Lap("picture");

  auto icons = DecodeIco(form.icon);
  if (!icons.ok()) Fail("icon", icons.error().description);
  watch.Lap("icon");

  auto file = FindFontFile(form.font);  // fontconfig's start and its match
  if (!file.ok()) Fail("font lookup", file.error().description);
  watch.Lap("font_lookup");
  auto face = TtfTextFace::Open(form.font);  // the match again, now warm, and the font file opened
  if (!face.ok()) Fail("font", face.error().description);
  watch.Lap("font_open");

  SDL_Window* window = SDL_CreateWindow(std::string(form.title).c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        form.ClientWidthPixels(), form.ClientHeightPixels(),
                                        SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (window == nullptr) Fail("window", SDL_GetError());
  watch.Lap("create_window");

  RasterSurface surface(picture.value(), *face.value(), {form.back_colour, form.fore_colour});
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (Status sized = surface.Resize(width, height); !sized.ok()) Fail("surface", sized.error().description);
  watch.Lap("surface");

  SDL_ShowWindow(window);
  watch.Lap("show_window");

  WindowPresenter presenter(window, surface);
  if (Status shown = presenter.PresentAll(); !shown.ok()) Fail("present", shown.error().description);
  watch.Lap("first_present");

  double total = std::chrono::duration<double, std::milli>(Clock::now() - watch.start()).count();
  if (argc > 1) {
    const Clock::time_point spawned{Clock::duration{std::strtoll(argv[1], nullptr, 10)}};
    const double loader = std::chrono::duration<double, std::milli>(watch.start() - spawned).count();
    watch.AddBefore("start_to_main", loader);
    total += loader;
  }

  std::printf("{");
  for (const Step& step : watch.steps()) std::printf("\"%s\": %.3f, ", step.name, step.ms);
  std::printf("\"total\": %.3f}\n", total);
  std::fflush(stdout);

  SDL_DestroyWindow(window);
  face.value().reset();
  SDL_Quit();
  return 0;
}
