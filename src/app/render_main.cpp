// twilk-render: one click's run on an offscreen surface, without a window. Prints a summary,
// and on request writes a trace of the run and the picture the window would show.
#include <SDL.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "adapters/sdl_picture.h"
#include "adapters/ttf_text_face.h"
#include "animation/on_click.h"
#include "animation/run_trace.h"
#include "app/vestran.h"
#include "surface/raster_surface.h"

namespace {

using namespace twilk;

constexpr int kExitRunError = 1;
constexpr int kExitUsage = 2;
constexpr int kLargestSide = 1'000'000;

struct Options {
  int width = 0;
  int height = 0;
  std::optional<std::int64_t> clock_nanoseconds;
  const char* trace = nullptr;
  const char* out = nullptr;
};

const char kUsage[] =
    "usage: twilk-render [--size WxH] [--clock SECONDS] [--trace FILE] [--out FILE.png]\n"
    "  --size WxH       client area in pixels (default 1016x741)\n"
    "  --clock SECONDS  fix the time of day every reseed reads (seconds since midnight, 0 to 86400)\n"
    "  --trace FILE     write the run as JSON Lines\n"
    "  --out FILE.png   write what the window would show after the run\n";

bool ParseInt(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseSize(std::string_view text, int& width, int& height) {
  const auto cross = text.find('x');
  if (cross == std::string_view::npos) return false;
  return ParseInt(text.substr(0, cross), width) && ParseInt(text.substr(cross + 1), height) && width >= 0 &&
         height >= 0 && width <= kLargestSide && height <= kLargestSide;
}

bool ParseClock(const char* text, std::int64_t& nanoseconds) {
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds >= 86400) return false;
  nanoseconds = std::llround(seconds * 1e9);
  return true;
}

int Usage(const std::string& problem) {
  std::fprintf(stderr, "twilk-render: %s\n%s", problem.c_str(), kUsage);
  return kExitUsage;
}

int Fail(const RunError& error) {
  std::fprintf(stderr, "twilk-render: run-time error %d: %s\n", error.number, error.description.c_str());
  return kExitRunError;
}

struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

int Render(const Options& options) {
  const FormDescription form = VestranDescription();
  auto picture = DecodePicture(form.picture);
  if (!picture.ok()) return Fail(picture.error());
  auto face = TtfTextFace::Open(form.font);
  if (!face.ok()) return Fail(face.error());

  RasterSurface raster(picture.value(), *face.value(), {form.back_colour, form.fore_colour});
  if (Status sized = raster.Resize(options.width, options.height); !sized.ok()) return Fail(sized.error());

  SystemClock system_clock;
  std::optional<FixedClock> fixed_clock;
  if (options.clock_nanoseconds) fixed_clock.emplace(*options.clock_nanoseconds);
  TimeOfDayClock& clock = fixed_clock ? static_cast<TimeOfDayClock&>(*fixed_clock) : system_clock;
  RandomSource random(clock);

  std::unique_ptr<std::FILE, FileClose> trace_file;
  std::optional<TraceSurface> trace;
  DrawingSurface* surface = &raster;
  if (options.trace != nullptr) {
    trace_file.reset(std::fopen(options.trace, "w"));
    if (!trace_file) {
      std::fprintf(stderr, "twilk-render: cannot write %s: %s\n", options.trace, std::strerror(errno));
      return kExitRunError;
    }
    trace.emplace(raster, random, trace_file.get());
    if (Status begun = trace->Begin(raster.LineHeight()); !begun.ok()) return Fail(begun.error());
    surface = &*trace;
  }

  const std::uint64_t reseeds_before = random.reseeds();
  auto run = OnClick(*surface, random);
  if (!run.ok()) return Fail(run.error());
  const std::uint64_t reseeds = random.reseeds() - reseeds_before;

  if (trace_file) {
    const bool failed = trace->WriteFailed() || std::fflush(trace_file.get()) != 0 || std::ferror(trace_file.get());
    if (failed || std::fclose(trace_file.release()) != 0) {
      std::fprintf(stderr, "twilk-render: cannot write %s\n", options.trace);
      return kExitRunError;
    }
  }
  if (options.out != nullptr) {
    if (raster.pixels().width() == 0 || raster.pixels().height() == 0) {
      std::fprintf(stderr, "twilk-render: a %dx%d surface has no pixels to write to %s\n", options.width,
                   options.height, options.out);
      return kExitRunError;
    }
    if (Status saved = SavePng(raster.pixels(), options.out); !saved.ok()) return Fail(saved.error());
  }
  std::printf("cycles=%d reseeds=%llu last_radius=%d\n", run.value().cycles, static_cast<unsigned long long>(reseeds),
              run.value().last_radius);
  return std::fflush(stdout) == 0 ? 0 : kExitRunError;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  const FormDescription form = VestranDescription();
  options.width = form.ClientWidthPixels();
  options.height = form.ClientHeightPixels();
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    const bool takes_value = arg == "--size" || arg == "--clock" || arg == "--trace" || arg == "--out";
    if (!takes_value) return Usage("unknown argument '" + std::string(arg) + "'");
    if (i + 1 >= argc) return Usage(std::string(arg) + " needs a value");
    const char* value = argv[++i];
    if (arg == "--size") {
      if (!ParseSize(value, options.width, options.height)) {
        return Usage("--size takes WIDTHxHEIGHT in pixels, each 0 to 1000000, not '" + std::string(value) + "'");
      }
    } else if (arg == "--clock") {
      std::int64_t nanoseconds = 0;
      if (!ParseClock(value, nanoseconds)) {
        return Usage("--clock takes seconds since midnight, at least 0 and below 86400, not '" + std::string(value) + "'");
      }
      options.clock_nanoseconds = nanoseconds;
    } else if (arg == "--trace") {
      options.trace = value;
    } else {
      options.out = value;
    }
  }
  const int status = Render(options);
  SDL_Quit();
  return status;
}
