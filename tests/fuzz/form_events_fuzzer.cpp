// The forms loop's event handling under arbitrary scripts of presses, releases, double-clicks,
// keys, cancels, exposes, sizes, scale changes and closes, on the scripted port: no window system
// at all. Each input is a script: the inputs queued before the loop starts, and more queued by
// each click's handler while it runs (read once the run is over). A small model replays the
// script on its own to say what the form must do; the real loop is then checked against it: how
// many times the handler runs and what the client area is at each start, that repainted parts show
// the background and the picture, that the window shows what the core holds (each pixel an s x s
// block of device pixels, the strip past the last whole block in the form's back colour), that
// nothing after the close or a fatal error is handled, and the exit status.
//
// Input layout: a header of nine bytes (see Decoder::Header), then operations of an opcode byte and
// its parameter bytes (zero past the end). See Decoder::Operation.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "animation/on_click.h"
#include "app/vestran.h"
#include "forms/form_loop.h"
#include "support/scripted_port.h"

namespace twilk {
namespace {

using testing::ScriptedPort;

// Window sizes, positions and rectangles run up to these many device pixels (and a little past).
constexpr int kMaxDeviceWidth = 96;
constexpr int kMaxDeviceHeight = 72;
constexpr std::size_t kMaxOperations = 256;
constexpr Colour kCircleColour = Colour::FromRgb(0x12, 0x34, 0x56);

std::size_t current_input_size = 0;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "\n*** form_events_fuzzer: %s (input of %zu bytes)\n", what.c_str(), current_input_size);
  std::abort();
}

// The message is only put together when the check fails: most checks are per pixel.
#define CHECK(ok, what)         \
  do {                          \
    if (!(ok)) Fail(what);      \
  } while (false)

// The form every input opens: the program's own, its picture and face the scripted port's.
const FormDescription& Description() {
  static const FormDescription description = VestranDescription();
  return description;
}

// What a pixel of the client area shows where nothing has been drawn since it was repainted.
std::uint32_t Untouched(int x, int y) {
  const bool picture = x < ScriptedPort::kPictureWidth && y < ScriptedPort::kPictureHeight;
  return (picture ? ScriptedPort::kPictureColour : Description().back_colour).ToPixel();
}

// What desktops report as their device pixels per pixel, and the whole scale each must be taken
// as: the nearest whole number, halves up, never below 1.
struct ReportedScale {
  double reported;
  int whole;
};
constexpr ReportedScale kScales[] = {
    {1.0, 1}, {2.0, 2}, {3.0, 3}, {1.25, 1}, {1.5, 2}, {1.49, 1}, {2.5, 3}, {2.49, 2},
    {0.5, 1}, {0.0, 1}, {-2.0, 1}, {std::numeric_limits<double>::quiet_NaN(), 1},
};
constexpr std::size_t kScaleCount = sizeof kScales / sizeof kScales[0];

// ---- The script -------------------------------------------------------------------------------

enum class Drawing { None, Shapes, Animation };

// What one run of the click handler does besides queueing its part of the script.
struct Plan {
  Drawing drawing = Drawing::Shapes;
  bool draw_first = true;  // draw, then queue; else queue, then draw
  bool fail = false;       // return an error: the fatal path
  bool fail_end = false;   // the port cannot end the run: the fatal path too
};

struct Script {
  std::size_t scale = 0;  // into kScales: the desktop's when the window opens
  DoubleClickLimits limits;
  SizeInput opened;       // the window's client area as it opens, device pixels
  bool by_handle = false; // the fuzzer hands each input to FormLoop::Handle; else FormLoop::Run reads them
  // parts[0] is queued before the loop starts; parts[k] by the handler's k-th run (from 1).
  std::vector<std::vector<RawInput>> parts{1};
  // plans[k] for the handler's (k+1)-th run; later runs draw shapes and queue nothing.
  std::vector<Plan> plans;
  std::size_t operations = 0;

  Plan PlanFor(std::size_t run) const { return run < plans.size() ? plans[run] : Plan{}; }
};

class Decoder {
 public:
  Decoder(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  Script Decode() {
    Header();
    while (at_ < size_ && script_.operations < kMaxOperations) {
      Operation();
      ++script_.operations;
    }
    return std::move(script_);
  }

 private:
  std::uint32_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  std::vector<RawInput>& Part() { return script_.parts.back(); }

  // Four bytes of the starting event time (little-endian); the desktop's scale; its double-click
  // limits (the defaults below 128); the window's opening width and height; flags (bit 0: the
  // inputs go through Handle, not Run).
  void Header() {
    for (int shift = 0; shift < 32; shift += 8) time_ |= Next() << shift;
    script_.scale = Next() % kScaleCount;
    script_.limits = Limits(Next());
    const int width = static_cast<int>(Next() % (kMaxDeviceWidth + 1));
    script_.opened = {width, static_cast<int>(Next() % (kMaxDeviceHeight + 1))};
    script_.by_handle = (Next() & 1) != 0;
  }

  // Where the desktop publishes its own: times that pair nothing, everything, or just past the
  // defaults, with distances of none to a few device pixels.
  static DoubleClickLimits Limits(std::uint32_t byte) {
    if (byte < 128) return {};
    static constexpr std::uint32_t kTimes[] = {0, 1, 100, 250, 900, 0x80000000u, 0xFFFFFFFFu, 500};
    return {kTimes[byte % 8], static_cast<int>((byte >> 3) % 8)};
  }

  // Milliseconds from the last pointer input: fine steps across the default double-click time,
  // steps of one around the limits in force, and a few jumps, the clock's wrap-around and going
  // back included.
  std::uint32_t Delay(std::uint32_t byte) const {
    const std::uint32_t limit = script_.limits.milliseconds;
    if (byte < 200) return byte * 3;
    if (byte < 240) return limit + byte - 220;
    static constexpr std::uint32_t kJumps[] = {1000, 60000, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFE00u};
    return byte < 246 ? kJumps[byte - 240] : limit + (byte - 250);
  }
  static int X(std::uint32_t byte) { return static_cast<int>(byte % (kMaxDeviceWidth + 8)) - 4; }
  static int Y(std::uint32_t byte) { return static_cast<int>(byte % (kMaxDeviceHeight + 8)) - 4; }
  static int Width(std::uint32_t byte) { return static_cast<int>(byte % (kMaxDeviceWidth + 1)); }
  static int Height(std::uint32_t byte) { return static_cast<int>(byte % (kMaxDeviceHeight + 1)); }

  void Pointer(bool pressed, PointerButton button, std::uint32_t delay, int x, int y,
               DoubleClickJudgement judged = DoubleClickJudgement::ByTimeAndDistance,
               std::optional<SizeInput> client = std::nullopt) {
    time_ += delay;
    PointerInput input;
    input.pressed = pressed;
    input.button = button;
    input.time = time_;
    input.x = x;
    input.y = y;
    input.judged = judged;
    input.client = client;
    Part().push_back(input);
    if (pressed) {
      last_x_ = x;
      last_y_ = y;
    }
  }
  void Click(std::uint32_t delay, int x, int y) {
    Pointer(true, PointerButton::Primary, delay, x, y);
    Pointer(false, PointerButton::Primary, delay % 8, x, y);
  }
  static int Near(int at, std::uint32_t offset) { return at + static_cast<int>(offset & 7) - 3; }

  void Operation() {
    const std::uint32_t opcode = Next() % 32;
    switch (opcode) {
      case 0: case 1: case 2: case 3: {
        const std::uint32_t delay = Delay(Next());
        const int x = X(Next());
        Click(delay, x, Y(Next()));
        return;
      }
      case 4: case 5: {
        // Two clicks close in time, a little apart (within the distance or just past it).
        const std::uint32_t delay = Delay(Next());
        const int x = X(Next());
        const int y = Y(Next());
        const std::uint32_t gap = Delay(Next());
        const std::uint32_t offset = Next();
        Click(delay, x, y);
        Click(gap, Near(x, offset), Near(y, offset >> 3));
        return;
      }
      case 6: case 7: case 8: {
        // A press of either button, judged by the tracker or by the platform.
        const std::uint32_t kind = Next() % 8;
        const std::uint32_t delay = Delay(Next());
        const int x = X(Next());
        const int y = Y(Next());
        const auto judged = kind == 5   ? DoubleClickJudgement::First
                            : kind == 6 ? DoubleClickJudgement::Second
                                        : DoubleClickJudgement::ByTimeAndDistance;
        Pointer(true, kind == 7 ? PointerButton::Other : PointerButton::Primary, delay, x, y, judged);
        return;
      }
      case 9: case 10: case 11: {
        // A release of either button, now and then with the port's own client area at the time.
        const std::uint32_t kind = Next();
        const std::uint32_t delay = Delay(Next());
        const int x = X(Next());
        const int y = Y(Next());
        std::optional<SizeInput> client;
        if ((kind >> 3) % 4 == 0) {
          const int width = Width(Next());
          client = SizeInput{width, Height(Next())};
        }
        Pointer(false, kind % 8 == 7 ? PointerButton::Other : PointerButton::Primary, delay, x, y,
                DoubleClickJudgement::ByTimeAndDistance, client);
        return;
      }
      case 12: case 13: {
        // Partly or wholly outside the client area, or empty.
        const int x = X(Next());
        const int y = Y(Next());
        const int width = X(Next());
        Part().push_back(ExposeInput{{x, y, width, Y(Next())}});
        return;
      }
      case 14: {
        const int width = Width(Next());
        Part().push_back(SizeInput{width, Height(Next())});
        return;
      }
      case 15: {
        // Minimised, or a client area with no pixels in one direction.
        const std::uint32_t kind = Next() % 3;
        const int extent = 1 + static_cast<int>(Next() % kMaxDeviceWidth);
        Part().push_back(kind == 0 ? SizeInput{0, 0} : kind == 1 ? SizeInput{extent, 0} : SizeInput{0, extent});
        return;
      }
      case 16: {
        // A new scale alone, or with the window's new device size.
        ScaleInput scale{kScales[Next() % kScaleCount].reported, {}};
        if (Next() % 2 == 0) {
          const int width = Width(Next());
          scale.size = SizeInput{width, Height(Next())};
        }
        Part().push_back(scale);
        return;
      }
      case 17: case 18: case 19: {
        const std::uint32_t kind = Next();
        KeyInput key;
        key.key = kind % 3 == 0 ? Key::Enter : kind % 3 == 1 ? Key::Space : Key::Other;
        key.pressed = (kind / 3) % 4 != 3;
        key.with_command = (kind / 12) % 8 == 7;
        Part().push_back(key);
        return;
      }
      case 20:
        Part().push_back(CloseInput{});
        return;
      case 21:
        Part().push_back(CancelInput{});
        return;
      case 22: case 23: case 24: case 25: {
        // What comes next is queued by the handler's next run.
        const std::uint32_t byte = Next();
        Plan plan;
        plan.drawing = byte % 4 == 0 ? Drawing::None : byte % 4 == 3 ? Drawing::Animation : Drawing::Shapes;
        plan.draw_first = (byte & 4) != 0;
        plan.fail = byte >= 248;
        plan.fail_end = byte >= 244 && byte < 248;
        script_.plans.push_back(plan);
        script_.parts.emplace_back();
        return;
      }
      case 26: {
        // Sizes no buffer can have; mostly a harmless expose of everything instead.
        const std::uint32_t kind = Next();
        if (kind == 0) {
          Part().push_back(SizeInput{1'000'000, 1'000'000});
        } else if (kind == 1) {
          Part().push_back(SizeInput{-1, kMaxDeviceHeight / 2});
        } else if (kind == 2) {
          Part().push_back(SizeInput{kMaxDeviceWidth / 2, -3});
        } else {
          Part().push_back(ExposeInput{{0, 0, kMaxDeviceWidth, kMaxDeviceHeight}});
        }
        return;
      }
      case 27: case 28:
        time_ += Delay(Next());
        return;
      default: {
        // A click next to the last press: the makings of double-clicks across other inputs.
        const std::uint32_t delay = Delay(Next());
        const std::uint32_t offset = Next();
        Click(delay, Near(last_x_, offset), Near(last_y_, offset >> 3));
        return;
      }
    }
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  std::uint32_t time_ = 0;
  int last_x_ = 10;
  int last_y_ = 10;
  Script script_;
};

// ---- The model ---------------------------------------------------------------------------------

// The form as its users see it, at one moment.
struct Snapshot {
  int scale = 1;
  int device_width = 0;  // the window's client area as last told
  int device_height = 0;
  int width = 0;  // the surface's, pixels
  int height = 0;
  // Per pixel of the client area: repainted and not drawn on since.
  std::vector<std::uint8_t> clean;
};

struct Expectation {
  Snapshot opened;
  std::vector<Snapshot> runs;  // at the start of each handler run
  Snapshot end;
  std::optional<int> status;   // none: the loop goes on (handed inputs one by one, they ran out)
  int error_number = 0;        // of the fatal error
  // The error came from fitting the client area to a size: the surface and the window are left
  // half way and not looked at.
  bool fit_failed = false;
  std::size_t left_queued = 0;  // inputs queued behind the end, never handled
};

// The rules, from the user's side. A click is a primary press and its release on a pixel of the
// client area (the port's, where it gives one with the release, else the one the inputs have
// told so far); a primary press within the limits' time (strictly less, unsigned, so across the
// clock's wrap) and distance (each direction, device pixels) of the press that started a pair, or
// one the platform says is second, is a double-click's second press: it makes no click and ends
// the pair. Another button's press, and a cancel, end a pair and the pending click. Enter or Space
// going down is a click unless it is already down (a held key's repeats), or Ctrl, Alt or Meta is
// held, or the client area has no pixels; a cancel lets go of both. Exposes repaint every pixel
// whose block they touch inside the window; a size or a new whole scale makes the client area the
// whole blocks that fit; a close or a fatal error ends the loop, and so does the port running out
// of inputs when the loop reads them itself.
class Model {
 public:
  explicit Model(const Script& script)
      : script_(script),
        limits_(script.limits),
        scale_(kScales[script.scale].whole),
        device_width_(script.opened.width),
        device_height_(script.opened.height) {
    width_ = device_width_ / scale_;
    height_ = device_height_ / scale_;
    clean_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 1);
  }

  Expectation Run() {
    out_.opened = Now();
    Queue(0);
    while (!stopped_ && !queue_.empty()) {
      const RawInput input = queue_.front();
      queue_.pop_front();
      std::visit([this](const auto& each) { On(each); }, input);
    }
    if (!stopped_ && !script_.by_handle) Stop(1, error::kDeviceError);  // the port has no more
    out_.end = Now();
    out_.left_queued = queue_.size();
    return std::move(out_);
  }

 private:
  void Queue(std::size_t part) {
    if (part >= script_.parts.size()) return;
    queue_.insert(queue_.end(), script_.parts[part].begin(), script_.parts[part].end());
  }

  void On(const PointerInput& pointer) {
    if (pointer.pressed) return Press(pointer);
    if (pointer.button != PointerButton::Primary || !pending_) return;
    pending_ = false;
    const int width = pointer.client ? pointer.client->width / scale_ : width_;
    const int height = pointer.client ? pointer.client->height / scale_ : height_;
    const bool inside = pointer.x >= 0 && pointer.y >= 0 && pointer.x / scale_ < width && pointer.y / scale_ < height;
    if (inside) Click();
  }

  void Press(const PointerInput& press) {
    if (press.button != PointerButton::Primary) {
      pair_start_.reset();
      pending_ = false;
      return;
    }
    bool second = press.judged == DoubleClickJudgement::Second;
    if (press.judged == DoubleClickJudgement::ByTimeAndDistance && pair_start_) {
      const std::uint32_t since = press.time - pair_start_->time;
      second = since < limits_.milliseconds && std::abs(press.x - pair_start_->x) <= limits_.distance &&
               std::abs(press.y - pair_start_->y) <= limits_.distance;
    }
    if (second) {
      pair_start_.reset();
      pending_ = false;
      return;
    }
    pair_start_ = press;
    pending_ = true;
  }

  void On(const KeyInput& key) {
    if (key.key == Key::Other) return;
    bool& down = key.key == Key::Enter ? enter_down_ : space_down_;
    if (!key.pressed) {
      down = false;
      return;
    }
    const bool repeat = down;
    down = true;
    if (!repeat && !key.with_command && width_ > 0 && height_ > 0) Click();
  }

  void On(const CancelInput&) {
    pair_start_.reset();
    pending_ = false;
    enter_down_ = false;
    space_down_ = false;
  }

  void On(const ExposeInput& expose) {
    const Rect window{0, 0, device_width_, device_height_};
    const Rect area = expose.area.Intersect(window);
    if (area.IsEmpty()) return;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (!area.Intersect({x * scale_, y * scale_, scale_, scale_}).IsEmpty()) clean_[Index(x, y)] = 1;
      }
    }
  }

  void On(const SizeInput& size) { Fit(size.width, size.height); }

  void On(const ScaleInput& scale) {
    int whole = 0;
    for (const ReportedScale& known : kScales) {
      // NaN is the one that equals nothing, itself included.
      if (known.reported == scale.device_pixels_per_pixel ||
          (std::isnan(known.reported) && std::isnan(scale.device_pixels_per_pixel))) {
        whole = known.whole;
      }
    }
    CHECK(whole != 0, "the model has no whole scale for a reported one");
    if (whole == scale_) {
      if (scale.size) On(*scale.size);
      return;
    }
    scale_ = whole;
    const SizeInput size = scale.size.value_or(SizeInput{device_width_, device_height_});
    Fit(size.width, size.height);
  }

  void On(const CloseInput&) { Stop(0); }

  void Click() {
    const std::size_t run = out_.runs.size();
    out_.runs.push_back(Now());
    const Plan plan = script_.PlanFor(run);
    if (plan.draw_first) Draw(plan);
    Queue(run + 1);
    if (!plan.draw_first) Draw(plan);
    if (plan.fail) {
      Stop(1, error::kOverflow);
    } else if (plan.fail_end) {
      Stop(1, error::kDeviceError);
    }
  }

  // A run that draws may have touched any pixel.
  void Draw(const Plan& plan) {
    if (plan.drawing != Drawing::None) std::fill(clean_.begin(), clean_.end(), 0);
  }

  // The client area becomes the whole blocks that fit in the window; what stays keeps its pixels,
  // what is new is repainted.
  void Fit(int device_width, int device_height) {
    device_width_ = device_width;
    device_height_ = device_height;
    if (device_width < 0 || device_height < 0) return FitFailed(error::kInvalidArgument);
    const int width = device_width / scale_;
    const int height = device_height / scale_;
    const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
    const std::uint64_t device_pixels = std::uint64_t(device_width) * std::uint64_t(device_height);
    if (pixels > PixelBuffer::kMaxPixels || (scale_ > 1 && device_pixels > PixelBuffer::kMaxPixels)) {
      return FitFailed(error::kOutOfMemory);
    }
    std::vector<std::uint8_t> clean(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 1);
    for (int y = 0; y < std::min(height, height_); ++y) {
      for (int x = 0; x < std::min(width, width_); ++x) clean[static_cast<std::size_t>(y) * width + x] = clean_[Index(x, y)];
    }
    clean_ = std::move(clean);
    width_ = width;
    height_ = height;
  }

  void FitFailed(int error_number) {
    out_.fit_failed = true;
    Stop(1, error_number);
  }

  void Stop(int status, int error_number = 0) {
    stopped_ = true;
    out_.status = status;
    out_.error_number = error_number;
  }

  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + x; }

  Snapshot Now() const { return {scale_, device_width_, device_height_, width_, height_, clean_}; }

  const Script& script_;
  DoubleClickLimits limits_;
  std::deque<RawInput> queue_;
  int scale_;
  int device_width_;
  int device_height_;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> clean_;
  std::optional<PointerInput> pair_start_;
  bool pending_ = false;
  bool enter_down_ = false;
  bool space_down_ = false;
  bool stopped_ = false;
  Expectation out_;
};

// ---- Reading a reproducer ----------------------------------------------------------------------

void TraceInput(const RawInput& input) {
  struct {
    void operator()(const PointerInput& p) const {
      std::fprintf(stderr, "  %s %s at %d,%d time %u%s%s", p.button == PointerButton::Primary ? "primary" : "other",
                   p.pressed ? "press" : "release", p.x, p.y, p.time,
                   p.judged == DoubleClickJudgement::First    ? " (platform: first)"
                   : p.judged == DoubleClickJudgement::Second ? " (platform: second)"
                                                              : "",
                   p.client ? " client " : "");
      if (p.client) std::fprintf(stderr, "%dx%d", p.client->width, p.client->height);
      std::fprintf(stderr, "\n");
    }
    void operator()(const KeyInput& k) const {
      std::fprintf(stderr, "  key %s %s%s\n", k.key == Key::Enter ? "Enter" : k.key == Key::Space ? "Space" : "other",
                   k.pressed ? "down" : "up", k.with_command ? " with a command key" : "");
    }
    void operator()(const CancelInput&) const { std::fprintf(stderr, "  cancel\n"); }
    void operator()(const ExposeInput& e) const {
      std::fprintf(stderr, "  expose %d,%d %dx%d\n", e.area.x, e.area.y, e.area.width, e.area.height);
    }
    void operator()(const SizeInput& s) const { std::fprintf(stderr, "  size %dx%d\n", s.width, s.height); }
    void operator()(const ScaleInput& s) const {
      std::fprintf(stderr, "  scale %g", s.device_pixels_per_pixel);
      if (s.size) std::fprintf(stderr, " at %d x %d", s.size->width, s.size->height);
      std::fprintf(stderr, "\n");
    }
    void operator()(const CloseInput&) const { std::fprintf(stderr, "  close\n"); }
  } trace;
  std::visit(trace, input);
}

// With TWILK_FUZZ_TRACE set, what an input decodes to and what the model expects of it.
void Trace(const Script& script, const Expectation& expected) {
  std::fprintf(stderr, "opened at %dx%d device pixels, reported scale %g, double-click limits %u ms %d px, %s\n",
               script.opened.width, script.opened.height, kScales[script.scale].reported, script.limits.milliseconds,
               script.limits.distance, script.by_handle ? "inputs handed to Handle" : "inputs read by Run");
  for (std::size_t part = 0; part < script.parts.size(); ++part) {
    if (part == 0) {
      std::fprintf(stderr, "queued before the loop:\n");
    } else {
      const Plan plan = script.PlanFor(part - 1);
      std::fprintf(stderr, "queued by run %zu (drawing %d%s%s%s):\n", part - 1, static_cast<int>(plan.drawing),
                   plan.draw_first ? ", first" : ", last", plan.fail ? ", then fails" : "",
                   plan.fail_end ? ", then the port cannot end it" : "");
    }
    for (const RawInput& input : script.parts[part]) TraceInput(input);
  }
  std::fprintf(stderr, "expected: %zu runs, status %d, error %d, %zu inputs left queued, client area %dx%d at scale %d\n",
               expected.runs.size(), expected.status.value_or(-1), expected.error_number, expected.left_queued,
               expected.end.width, expected.end.height, expected.end.scale);
}

// ---- The real form -----------------------------------------------------------------------------

std::string Where(const std::string& at, int x, int y) {
  return at + ", pixel (" + std::to_string(x) + "," + std::to_string(y) + ")";
}

std::string Hex(std::uint32_t pixel) {
  char text[16];
  std::snprintf(text, sizeof text, "%06x", pixel);
  return text;
}

// The loop and the port's window against the model's snapshot: the scale, the client area's size,
// the repainted pixels, and every device pixel the window shows.
void CheckSnapshot(const FormLoop& loop, const ScriptedPort& port, const Snapshot& expected, const std::string& at) {
  CHECK(loop.scale().factor() == expected.scale,
        at + ": the scale is " + std::to_string(loop.scale().factor()) + ", expected " + std::to_string(expected.scale));
  const PixelBuffer& pixels = loop.surface().pixels();
  CHECK(pixels.width() == expected.width && pixels.height() == expected.height,
        at + ": the client area is " + std::to_string(pixels.width()) + "x" + std::to_string(pixels.height()) +
            ", expected " + std::to_string(expected.width) + "x" + std::to_string(expected.height));
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x) {
      if (expected.clean[static_cast<std::size_t>(y) * pixels.width() + x] != 0) {
        CHECK(pixels.At(x, y) == Untouched(x, y),
              Where(at, x, y) + ": repainted, yet " + Hex(pixels.At(x, y)) + " instead of " + Hex(Untouched(x, y)));
      }
    }
  }
  CHECK(port.rects_outside == 0, at + ": a rectangle presented reaches past its buffer");
  const PixelBuffer& window = port.window;
  CHECK(window.width() == expected.device_width && window.height() == expected.device_height,
        at + ": the window shows " + std::to_string(window.width()) + "x" + std::to_string(window.height()) +
            " device pixels, expected " + std::to_string(expected.device_width) + "x" +
            std::to_string(expected.device_height));
  const int s = expected.scale;
  const std::uint32_t back = Description().back_colour.ToPixel();
  for (int y = 0; y < window.height(); ++y) {
    for (int x = 0; x < window.width(); ++x) {
      const bool block = x / s < pixels.width() && y / s < pixels.height();
      const std::uint32_t held = block ? pixels.At(x / s, y / s) : back;
      CHECK(window.At(x, y) == held, Where(at, x, y) + " of the window: it shows " + Hex(window.At(x, y)) + ", " +
                                         (block ? "the core holds " : "the strip is the back colour ") + Hex(held));
    }
  }
}

Status Draw(Drawing drawing, DrawingSurface& surface, RandomSource& random) {
  const float width = surface.SurfaceWidth().value();
  const float height = surface.SurfaceHeight().value();
  // The real animation only where it is one cycle long (the radius passes 65 % of the width).
  if (drawing == Drawing::Animation && width <= 3) {
    auto run = OnClick(surface, random);
    return run.ok() ? Status() : Status(run.error());
  }
  if (drawing == Drawing::None) return {};
  const auto sampled = surface.ColourAt(width / 2 + 7, height / 2);
  if (!sampled.ok()) return sampled.error();
  if (Status drawn = surface.DrawCircle(width / 2, height / 2, 7, kCircleColour); !drawn.ok()) return drawn;
  if (Status drawn = surface.DrawCircle(width, 0, 3, sampled.value()); !drawn.ok()) return drawn;
  if (Status printed = surface.PrintText("VESTRAN!", Continues); !printed.ok()) return printed;
  return surface.PrintText("Hallejulah!", EndsLine);
}

void Queue(ScriptedPort& port, const std::vector<RawInput>& part) {
  port.inputs.insert(port.inputs.end(), part.begin(), part.end());
}

int FuzzOne(const std::uint8_t* data, std::size_t size) {
  current_input_size = size;
  const Script script = Decoder(data, size).Decode();
  const Expectation expected = Model(script).Run();
  static const bool trace = std::getenv("TWILK_FUZZ_TRACE") != nullptr;
  if (trace) Trace(script, expected);

  ScriptedPort port;
  port.device_scale = kScales[script.scale].reported;
  port.size = script.opened;
  port.limits = script.limits;
  auto opened = FormLoop::Open(Description(), port, port);
  CHECK(opened.ok(), "cannot open the form: " + (opened.ok() ? std::string() : opened.error().description));
  FormLoop& loop = *opened.value();
  CheckSnapshot(loop, port, expected.opened, "after opening");

  std::size_t runs = 0;
  bool running = false;
  const ClickHandler handler = [&](DrawingSurface& surface, RandomSource& random) -> Status {
    CHECK(!running, "a click was handled inside a run");
    CHECK(runs < expected.runs.size(), "the handler ran " + std::to_string(runs + 1) + " times, expected " +
                                           std::to_string(expected.runs.size()));
    CHECK(&surface == &loop.surface(), "the handler was given another surface");
    const std::string at = "at the start of run " + std::to_string(runs);
    CheckSnapshot(loop, port, expected.runs[runs], at);
    const PixelBuffer& pixels = loop.surface().pixels();
    CHECK(port.runs.size() == runs + 1 && !port.runs.back().ended &&
              port.runs.back().bounds == (RunBounds{pixels.width(), pixels.height(), 0}),
          at + ": the port was not told of the run as it began");
    running = true;
    const Plan plan = script.PlanFor(runs);
    if (plan.draw_first) {
      Status drawn = Draw(plan.drawing, surface, random);
      CHECK(drawn.ok(), "drawing failed: " + (drawn.ok() ? std::string() : drawn.error().description));
    }
    if (runs + 1 < script.parts.size()) Queue(port, script.parts[runs + 1]);
    if (!plan.draw_first) {
      Status drawn = Draw(plan.drawing, surface, random);
      CHECK(drawn.ok(), "drawing failed: " + (drawn.ok() ? std::string() : drawn.error().description));
    }
    running = false;
    ++runs;
    port.fail_run_end = plan.fail_end;
    if (plan.fail) return error::Overflow();
    return {};
  };

  Queue(port, script.parts[0]);
  std::optional<int> status;
  if (script.by_handle) {
    while (!port.inputs.empty()) {
      const RawInput input = port.inputs.front();
      port.inputs.pop_front();
      if (status) {
        // Ended: whatever comes is dropped, and the loop only says so again.
        const std::size_t presents = port.presents.size();
        CHECK(loop.Handle(input, handler) == status, "the loop's status changed after it ended");
        CHECK(port.presents.size() == presents && port.fatal.size() <= 1, "an input was handled after the end");
        continue;
      }
      if (std::holds_alternative<SizeInput>(input)) port.NewFramebuffer();
      status = loop.Handle(input, handler);
    }
    CHECK(loop.ended() == status, "the loop says it ended otherwise than Handle did");
  } else {
    status = loop.Run(handler);
    CHECK(port.inputs.size() == expected.left_queued,
          std::to_string(port.inputs.size()) + " inputs are left queued behind the end, expected " +
              std::to_string(expected.left_queued));
  }

  CHECK(runs == expected.runs.size(),
        "the handler ran " + std::to_string(runs) + " times, expected " + std::to_string(expected.runs.size()));
  CHECK(status == expected.status, "the loop returned " + (status ? std::to_string(*status) : "nothing") +
                                       ", expected " + (expected.status ? std::to_string(*expected.status) : "nothing"));
  CHECK(port.runs.size() == runs, "the port was told of " + std::to_string(port.runs.size()) + " runs");
  for (std::size_t run = 0; run < runs; ++run) {
    CHECK(port.runs[run].ended && port.runs[run].completed == !script.PlanFor(run).fail,
          "the port was not told how run " + std::to_string(run) + " ended");
  }
  if (status == 1) {
    CHECK(port.fatal.size() == 1, "the fatal error was shown " + std::to_string(port.fatal.size()) + " times");
    const std::string opening = std::string(Description().title) + "|Run-time error '" + std::to_string(expected.error_number) + "':";
    CHECK(port.fatal[0].rfind(opening, 0) == 0, "the error shown is \"" + port.fatal[0] + "\", expected " + opening);
  } else {
    CHECK(port.fatal.empty(), "an error was shown on a loop that did not fail");
  }
  if (!expected.fit_failed) CheckSnapshot(loop, port, expected.end, "at the end after " + std::to_string(runs) + " runs");
  return 0;
}

}  // namespace
}  // namespace twilk

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return twilk::FuzzOne(data, size); }
