// twilk-render: one click's run on an offscreen surface, without a window. Prints a summary,
// and on request writes a trace of the run, the picture the window would show, and the run as an
// animated picture.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "animation/on_click.h"
#include "animation/run_trace.h"
#include "app/animation_writer.h"
#include "app/png_writer.h"
#include "app/version.h"
#include "app/vestran.h"
#include "forms/form_loop.h"
#include "platform/platform.h"
#include "surface/raster_surface.h"

namespace {

using namespace twilk;

// Exit codes: 0 for success, 1 when the run or a file fails, 2 when the command line is wrong.
constexpr int kExitRunError = 1;
constexpr int kExitUsage = 2;
// The bound --size accepts; AnimationWriter has its own smaller limit, which Create checks when
// --animate is given.
constexpr int kLargestSide = 1'000'000;

struct Options {
  int width = 0;
  int height = 0;
  // Empty means the resources' own clock; otherwise every reseed reads this fixed time.
  std::optional<std::int64_t> clock_nanoseconds;
  // A null path means that output is not written.
  const char* trace = nullptr;
  const char* out = nullptr;
  const char* animate = nullptr;
  AnimationOptions animation;
};

const char kUsage[] =
    "usage: twilk-render [--size WxH] [--clock SECONDS] [--trace FILE] [--out FILE.png]\n"
    "                    [--animate FILE.webp [--every N] [--quality Q | --lossless]]\n"
    "       twilk-render --version\n"
    "  --size WxH           client area in pixels (default 1016x741)\n"
    "  --clock SECONDS      fix the time of day every reseed reads (seconds since midnight, 0 to 86400)\n"
    "  --trace FILE         write the run as JSON Lines\n"
    "  --out FILE.png       write what the window would show after the run\n"
    "  --animate FILE.webp  write the run as an animated WebP, a frame per cycle; 331 cycles play in\n"
    "                       10 seconds, and the last frame stays one more\n"
    "  --every N            a frame for every Nth cycle only (and the last)\n"
    "  --quality Q          lossy quality of the frames, 0 to 100 (default 75)\n"
    "  --lossless           exact frames\n";

// Succeeds only when the whole text is the number: "741" is read, "741 " and "" are not, and a
// leading '+' is refused by from_chars.
bool ParseInt(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseSize(std::string_view text, int& width, int& height) {
  // Splits at the first 'x': "1016x741" gives 1016 and 741; "0x0" passes and leaves a surface with
  // no pixels.
  const auto cross = text.find('x');
  if (cross == std::string_view::npos) return false;
  return ParseInt(text.substr(0, cross), width) && ParseInt(text.substr(cross + 1), height) && width >= 0 &&
         height >= 0 && width <= kLargestSide && height <= kLargestSide;
}

bool ParseClock(const char* text, std::int64_t& nanoseconds) {
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  // strtod may read "inf" or "nan"; isfinite and the range test refuse them, and 86400 itself is
  // refused.
  if (end == text || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds >= 86400) return false;
  // Example: 43200.5 seconds gives 43 200 500 000 000 nanoseconds.
  nanoseconds = std::llround(seconds * 1e9);
  return true;
}

bool ParseQuality(const char* text, float& quality) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  // The negated test also refuses NaN, which strtod can produce.
  if (end == text || *end != '\0' || !(value >= 0 && value <= 100)) return false;
  quality = static_cast<float>(value);
  return true;
}

bool EndsWithWebp(std::string_view path) {
  constexpr std::string_view kExtension = ".webp";
  // The name needs something before the extension, so ".webp" alone is refused; the test ignores
  // the path's case, so "run.WEBP" passes.
  if (path.size() <= kExtension.size()) return false;
  return std::equal(kExtension.begin(), kExtension.end(), path.end() - kExtension.size(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// A bar on stderr while the run goes on, when someone is watching it.
class ProgressBar {
 public:
  // The bar is shown only when stderr is a terminal; its total is what CyclesOfARun gives for the
  // width.
  explicit ProgressBar(int width) : shown_(isatty(STDERR_FILENO) == 1), total_(CyclesOfARun(static_cast<float>(width))) {}
  bool shown() const { return shown_; }

  void Show(int cycle) {
    if (!shown_) return;
    constexpr int kCells = 40;
    // Cycles past the expected total count as the total, so the bar never runs past its cells.
    const int done = std::min(cycle, total_);
    // Example: 100 of 331 cycles fills 4000 / 331 = 12 of the 40 cells; the product is taken as
    // long long.
    const int filled = static_cast<int>(static_cast<long long>(done) * kCells / total_);
    // The carriage return redraws the same line; %.*s prints the first `filled` hashes and %*s
    // pads the rest of the 40 cells.
    std::fprintf(stderr, "\rtwilk-render [%.*s%*s] %d/%d cycles", filled, "########################################",
                 kCells - filled, "", done, total_);
    std::fflush(stderr);
    drawn_ = true;
  }
  // Ends the bar's line, so that what follows starts on its own.
  void Done() {
    if (drawn_) std::fputc('\n', stderr);
    drawn_ = false;
  }

 private:
  bool shown_;
  bool drawn_ = false;
  int total_;
};

// A cycle ends with its texts: cycle k is complete when cycle k + 1 begins, the last one when the
// run ends. Each complete cycle moves the bar and may become a frame of the animation.
class CycleEnds final : public RunObserver {
 public:
  CycleEnds(const RasterSurface& raster, ProgressBar& progress, AnimationWriter* animation)
      : raster_(&raster), progress_(&progress), animation_(animation) {}

  // Cycle k is reported as ended when cycle k + 1 begins; cycle 1 beginning ends nothing.
  Status CycleBegins(int cycle) override { return cycle > 1 ? Ended(cycle - 1, false) : Status(); }
  // The run's last cycle is passed as last, so the animation keeps it even when `every` would skip
  // it.
  Status RunEnds(const RunSummary& summary) override { return Ended(summary.cycles, true); }

 private:
  Status Ended(int cycle, bool last) {
    progress_->Show(cycle);
    return animation_ != nullptr ? animation_->AddCycle(raster_->pixels(), cycle, last) : Status();
  }

  const RasterSurface* raster_;
  ProgressBar* progress_;
  AnimationWriter* animation_;
};

// Tells each listener in turn; the first error stops the run.
class Listeners final : public RunObserver {
 public:
  void Add(RunObserver& observer) { observers_.push_back(&observer); }
  // A null observer when none was added, so OnClick is given nothing to call.
  RunObserver* OrNone() { return observers_.empty() ? nullptr : this; }

  Status CycleBegins(int cycle) override { return Each([&](RunObserver& o) { return o.CycleBegins(cycle); }); }
  Status CircleDrawn(const CircleReport& circle) override {
    return Each([&](RunObserver& o) { return o.CircleDrawn(circle); });
  }
  Status PauseOver(int cycle) override { return Each([&](RunObserver& o) { return o.PauseOver(cycle); }); }
  Status RowPrinted(const RowReport& row) override { return Each([&](RunObserver& o) { return o.RowPrinted(row); }); }
  Status RunEnds(const RunSummary& summary) override { return Each([&](RunObserver& o) { return o.RunEnds(summary); }); }

 private:
  template <typename Call>
  Status Each(Call call) {
    for (RunObserver* observer : observers_) {
      // Listeners hear each event in the order they were added; an error from one is returned at
      // once and the later ones do not hear that event.
      if (Status heard = call(*observer); !heard.ok()) return heard;
    }
    return {};
  }
  std::vector<RunObserver*> observers_;
};

int Usage(const std::string& problem) {
  std::fprintf(stderr, "twilk-render: %s\n%s", problem.c_str(), kUsage);
  return kExitUsage;
}

int Fail(const RunError& error) {
  std::fprintf(stderr, "twilk-render: run-time error %d: %s\n", error.number, error.description.c_str());
  return kExitRunError;
}

// Lets unique_ptr close a file on any early return from Render.
struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Closes a file written so far with `ok`, and says on stderr why it was not written whole if it was
// not: a full disk or a file-size limit may show only at the flush or the close.
bool FinishWriting(std::FILE* file, const char* path, bool ok) {
  // EIO stands in when a call failed without setting errno, so a failure is never recorded as 0.
  const auto failure_now = [] { return errno != 0 ? errno : EIO; };
  int failure = ok ? 0 : failure_now();
  // The flush and error checks run only while nothing has failed, but the file is closed on every
  // path.
  if (failure == 0 && (std::fflush(file) != 0 || std::ferror(file) != 0)) failure = failure_now();
  if (std::fclose(file) != 0 && failure == 0) failure = failure_now();
  if (failure != 0) std::fprintf(stderr, "twilk-render: cannot write %s: %s\n", path, std::strerror(failure));
  return failure == 0;
}

bool WriteFile(const char* path, std::span<const std::uint8_t> bytes) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "twilk-render: cannot write %s: %s\n", path, std::strerror(errno));
    return false;
  }
  return FinishWriting(file, path, std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
}

int Render(const Options& options) {
  const FormDescription form = VestranDescription();
  const std::unique_ptr<Resources> resources = OpenResources();
  auto parts = FormSurface::Create(form, *resources);
  if (!parts.ok()) return Fail(parts.error());
  RasterSurface& raster = parts.value()->surface();
  // Resized before anything reads the size: the trace's run line and the animation both take the
  // raster's pixels as resized.
  if (Status sized = raster.Resize(options.width, options.height); !sized.ok()) return Fail(sized.error());

  std::optional<FixedClock> fixed_clock;
  if (options.clock_nanoseconds) fixed_clock.emplace(*options.clock_nanoseconds);
  // The fixed clock lives in the optional for the whole run; otherwise the resources' clock is
  // used.
  TimeOfDayClock& clock = fixed_clock ? static_cast<TimeOfDayClock&>(*fixed_clock) : resources->Clock();
  RandomSource random(clock);

  Listeners listeners;
  std::unique_ptr<std::FILE, FileClose> trace_file;
  std::optional<RunTrace> trace;
  if (options.trace != nullptr) {
    trace_file.reset(std::fopen(options.trace, "w"));
    if (!trace_file) {
      std::fprintf(stderr, "twilk-render: cannot write %s: %s\n", options.trace, std::strerror(errno));
      return kExitRunError;
    }
    trace.emplace(random, trace_file.get());
    trace->Begin(static_cast<float>(raster.pixels().width()), static_cast<float>(raster.pixels().height()),
                 raster.LineHeight());
    listeners.Add(*trace);
  }

  std::unique_ptr<std::FILE, FileClose> animation_file;
  std::unique_ptr<AnimationWriter> animation;
  if (options.animate != nullptr) {
    // The writer is created before the file is opened, so options it refuses leave no file behind.
    auto writer = AnimationWriter::Create(raster.pixels().width(), raster.pixels().height(), options.animation);
    if (!writer.ok()) return Fail(writer.error());
    animation = std::move(writer.value());
    animation_file.reset(std::fopen(options.animate, "wb"));
    if (!animation_file) {
      std::fprintf(stderr, "twilk-render: cannot write %s: %s\n", options.animate, std::strerror(errno));
      return kExitRunError;
    }
  }

  ProgressBar progress(options.width);
  CycleEnds cycle_ends(raster, progress, animation.get());
  // cycle_ends goes after the trace, so the trace hears each cycle's events before a frame is
  // taken; it is left out when it has neither a bar nor an animation to feed.
  if (animation || progress.shown()) listeners.Add(cycle_ends);

  // Subtracting the count before the run leaves only the reseeds the run itself made.
  const std::uint64_t reseeds_before = random.reseeds();
  auto run = OnClick(raster, random, listeners.OrNone());
  // The bar's line is ended before any error message, so the message starts on its own line.
  progress.Done();
  if (!run.ok()) return Fail(run.error());
  const std::uint64_t reseeds = random.reseeds() - reseeds_before;

  if (trace_file) {
    // release hands the file to FinishWriting, which closes it; the trace's own write failures
    // count as a failed write.
    if (!FinishWriting(trace_file.release(), options.trace, !trace->WriteFailed())) return kExitRunError;
  }
  if (options.out != nullptr) {
    // A zero-sized surface, which --size 0x0 or Wx0 allows, is never passed to EncodePng.
    if (raster.pixels().width() == 0 || raster.pixels().height() == 0) {
      std::fprintf(stderr, "twilk-render: a %dx%d surface has no pixels to write to %s\n", options.width,
                   options.height, options.out);
      return kExitRunError;
    }
    auto png = EncodePng(raster.pixels());
    if (!png.ok()) return Fail(png.error());
    if (!WriteFile(options.out, png.value())) return kExitRunError;
  }
  if (animation) {
    if (Status written = animation->Write(animation_file.get(), options.animate); !written.ok()) {
      return Fail(written.error());
    }
    // Write already flushed the bytes; passing true leaves FinishWriting to catch a failure that
    // shows only at the close.
    if (!FinishWriting(animation_file.release(), options.animate, true)) return kExitRunError;
  }
  // The summary goes to stdout only after every requested file is written; a failed flush makes
  // the exit code 1.
  std::printf("cycles=%d reseeds=%llu last_radius=%d\n", run.value().cycles, static_cast<unsigned long long>(reseeds),
              run.value().last_radius);
  return std::fflush(stdout) == 0 ? 0 : kExitRunError;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  const FormDescription form = VestranDescription();
  // The defaults come from the window's description, so a run without --size has the window's
  // client size.
  options.width = form.ClientWidthPixels();
  options.height = form.ClientHeightPixels();
  // Holds the last animation-only option given, to name it if --animate is missing.
  const char* animation_only = nullptr;
  bool quality_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // --help and --version answer at once, wherever they stand and whatever came before them.
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return std::fflush(stdout) == 0 ? 0 : kExitRunError;
    }
    if (arg == "--version") {
      std::printf("%s\n", kVersionLine);
      return std::fflush(stdout) == 0 ? 0 : kExitRunError;
    }
    if (arg == "--lossless") {
      options.animation.lossless = true;
      animation_only = "--lossless";
      continue;
    }
    const bool takes_value = arg == "--size" || arg == "--clock" || arg == "--trace" || arg == "--out" ||
                             arg == "--animate" || arg == "--every" || arg == "--quality";
    if (!takes_value) return Usage("unknown argument '" + std::string(arg) + "'");
    // A value-taking option given as the last argument has no value.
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
    } else if (arg == "--animate") {
      if (!EndsWithWebp(value)) {
        return Usage("--animate writes WebP: the file name ends in .webp, not '" + std::string(value) + "'");
      }
      options.animate = value;
    } else if (arg == "--every") {
      if (!ParseInt(value, options.animation.every) || options.animation.every < 1) {
        return Usage("--every takes a whole number of cycles, at least 1, not '" + std::string(value) + "'");
      }
      animation_only = "--every";
    } else if (arg == "--quality") {
      if (!ParseQuality(value, options.animation.quality)) {
        return Usage("--quality takes 0 to 100, not '" + std::string(value) + "'");
      }
      quality_given = true;
      animation_only = "--quality";
    } else {
      // --out is the only value-taking option left by this point.
      options.out = value;
    }
  }
  // Checked after the loop, so --animate may come before or after its options.
  if (animation_only != nullptr && options.animate == nullptr) {
    return Usage(std::string(animation_only) + " goes with --animate");
  }
  // Only an explicit --quality conflicts; --lossless with the default quality is accepted.
  if (quality_given && options.animation.lossless) return Usage("--quality and --lossless exclude each other");
  return Render(options);
}
