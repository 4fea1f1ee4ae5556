// twilk_startup_anatomy: where the time from process start to the first frame goes. It opens the
// form exactly as twilk does (the forms loop's own set-up on the SDL port) with a stopwatch between
// the loop and the port, and prints how long each of the port's steps took as one JSON object. Run
// it as a fresh process each time: the first time in a process is what start-up pays.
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

#include "app/vestran.h"
#include "forms/form_loop.h"
#include "platform/linux/resources.h"
#include "platform/sdl/fatal_box.h"
#include "platform/sdl/port.h"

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

// The Linux resources, with a lap of the stopwatch after each step the loop asks of them.
class TimedResources final : public twilk::Resources {
 public:
  TimedResources(twilk::Resources& inner, Stopwatch& watch) : inner_(&inner), watch_(&watch) {}
  twilk::Result<twilk::PixelBuffer> DecodePicture(std::span<const std::uint8_t> encoded) override {
    auto result = inner_->DecodePicture(encoded);
    watch_->Lap("picture");
    return result;
  }
  twilk::Result<std::unique_ptr<twilk::TextFace>> OpenFace(const twilk::FontDescription& font) override {
    auto result = inner_->OpenFace(font);
    watch_->Lap("font");
    return result;
  }
  twilk::TimeOfDayClock& Clock() override { return inner_->Clock(); }

 private:
  twilk::Resources* inner_;
  Stopwatch* watch_;
};

// The SDL port, with a lap of the stopwatch after each step the loop asks of it.
class TimedPort final : public twilk::Port {
 public:
  TimedPort(twilk::Port& inner, Stopwatch& watch) : inner_(&inner), watch_(&watch) {}
  twilk::Result<twilk::OpenedWindow> OpenWindow(const twilk::FormDescription& description, int scale,
                                                 std::span<const twilk::IconImage> icon) override {
    return Lap("window", inner_->OpenWindow(description, scale, icon));
  }
  double DeviceScale() override { return inner_->DeviceScale(); }
  twilk::Result<twilk::RawInput> NextInput() override { return inner_->NextInput(); }
  twilk::Status Present(const twilk::PixelBuffer& pixels, std::span<const twilk::Rect> rects) override {
    watch_->Lap("surface");
    return Lap("first_present", inner_->Present(pixels, rects));
  }
  void ShowFatal(std::string_view title, std::string_view message, std::span<const twilk::IconImage> icon) override {
    inner_->ShowFatal(title, message, icon);
  }

 private:
  template <typename T>
  T Lap(const char* name, T result) {
    watch_->Lap(name);
    return result;
  }
  twilk::Port* inner_;
  Stopwatch* watch_;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace twilk;
  Stopwatch watch;
  MessageBoxReporter reporter;
  LinuxResources resources;
  SdlPort port(reporter);
  TimedResources timed_resources(resources, watch);
  TimedPort timed(port, watch);
  auto loop = FormLoop::Open(VestranDescription(), timed_resources, timed);
  if (!loop.ok()) Fail("opening the form", loop.error().description);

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

  loop.value().reset();
  SDL_Quit();
  return 0;
}
