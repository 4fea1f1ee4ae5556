// The form's event loop under arbitrary sequences of presses, releases, clicks, double-clicks,
// exposes, resizes, minimising and closes, on SDL's offscreen driver. Each input is a script: the
// events queued before the loop starts, and more queued by each click's handler while it runs
// (with real resizes of the window among them). A small model replays the script on its own to
// say what the form must do; the real loop is then checked against it: how many times the
// handler runs and what the client area is at each start, that repainted parts show the
// background and the picture, that the window shows what the core holds, that nothing after the
// close (or a fatal error) is handled, and the exit status.
//
// Input layout: four bytes of the starting event time (little-endian), then operations of an
// opcode byte and its parameter bytes (zero past the end). See Decoder::Operation.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "animation/on_click.h"
#include "platform/sdl/sdl_form.h"
#include "platform/sdl/test_form.h"
#include "twilk/assets.h"

namespace twilk {
namespace {

constexpr int kWidth = testing::kFormWidth;
constexpr int kHeight = testing::kFormHeight;
// Real window sizes run up to these: past the picture and past the starting size.
constexpr int kMaxWidth = 64;
constexpr int kMaxHeight = 48;
constexpr std::size_t kMaxOperations = 256;
constexpr Colour kCircleColour = Colour::FromRgb(0x12, 0x34, 0x56);
constexpr std::uint32_t kDoubleClickMilliseconds = 500;
constexpr int kDoubleClickSlop = 2;
// PixelBuffer's own limit: bigger sizes are refused as "Out of memory" before anything is taken.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 30;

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

// What a pixel of the client area shows where nothing has been drawn since it was repainted.
std::uint32_t Untouched(int x, int y) { return testing::UntouchedPixel(x, y); }

// ---- The script -------------------------------------------------------------------------------

// The window system changes the window's size (SDL_SetWindowSize), which queues size events and
// drops those still waiting for the window.
struct RealResize {
  int width;
  int height;
};
using Action = std::variant<SDL_Event, RealResize>;

enum class Drawing { None, Shapes, Animation };

// What one run of the click handler does besides queueing its part of the script.
struct Plan {
  Drawing drawing = Drawing::Shapes;
  bool draw_first = true;  // draw, then queue; else queue, then draw
  bool fail = false;       // return an error: the fatal-error path
};

struct Script {
  // parts[0] is queued before the loop starts; parts[k] by the handler's k-th run (from 1).
  std::vector<std::vector<Action>> parts{1};
  // plans[k] for the handler's (k+1)-th run; later runs draw shapes and queue nothing.
  std::vector<Plan> plans;
  std::size_t operations = 0;

  Plan PlanFor(std::size_t run) const { return run < plans.size() ? plans[run] : Plan{}; }
};

class Decoder {
 public:
  Decoder(const std::uint8_t* data, std::size_t size, Uint32 window_id)
      : data_(data), size_(size), window_id_(window_id) {}

  Script Decode() {
    for (int shift = 0; shift < 32; shift += 8) time_ |= Next() << shift;
    while (at_ < size_ && script_.operations < kMaxOperations) {
      Operation();
      ++script_.operations;
    }
    return std::move(script_);
  }

 private:
  Uint32 Next() { return at_ < size_ ? data_[at_++] : 0; }
  std::vector<Action>& Part() { return script_.parts.back(); }

  // Milliseconds from the last pointer event: steps fine enough to land on either side of the
  // double-click time, and a few jumps, the clock's wrap-around and going back included.
  Uint32 Delay(Uint32 byte) {
    static constexpr Uint32 kJumps[] = {1000, 60000, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFE00u};
    return byte < 250 ? byte * 3 : kJumps[byte - 250];
  }
  static int X(Uint32 byte) { return static_cast<int>(byte % (kMaxWidth + 8)) - 4; }
  static int Y(Uint32 byte) { return static_cast<int>(byte % (kMaxHeight + 8)) - 4; }

  void Button(Uint32 type, Uint8 button, Uint32 delay, int x, int y, Uint32 window_id) {
    time_ += delay;
    SDL_Event event = {};
    event.button.type = type;
    event.button.timestamp = time_;
    event.button.windowID = window_id;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    Part().push_back(event);
  }
  void Click(Uint32 delay, int x, int y) {
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, delay, x, y, window_id_);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, delay % 8, x, y, window_id_);
    last_x_ = x;
    last_y_ = y;
  }
  void Window(SDL_WindowEventID id, int data1 = 0, int data2 = 0, Uint32 window_id = 0) {
    SDL_Event event = {};
    event.window.type = SDL_WINDOWEVENT;
    event.window.timestamp = time_;
    event.window.windowID = window_id == 0 ? window_id_ : window_id;
    event.window.event = static_cast<Uint8>(id);
    event.window.data1 = data1;
    event.window.data2 = data2;
    Part().push_back(event);
  }
  static Uint8 ButtonOf(Uint32 byte) {
    return byte < 170 ? SDL_BUTTON_LEFT : byte < 213 ? SDL_BUTTON_MIDDLE : SDL_BUTTON_RIGHT;
  }

  void Operation() {
    const Uint32 opcode = Next() % 32;
    switch (opcode) {
      case 0: case 1: case 2: case 3: {
        const Uint32 delay = Delay(Next());
        const int x = X(Next());
        Click(delay, x, Y(Next()));
        return;
      }
      case 4: case 5: {
        // Two clicks close in time, a little apart (within the slop or just past it).
        const Uint32 delay = Delay(Next());
        const int x = X(Next());
        const int y = Y(Next());
        const Uint32 gap = Next() * 2;
        const Uint32 offset = Next();
        Click(delay, x, y);
        Click(gap, x + static_cast<int>(offset & 7) - 3, y + static_cast<int>((offset >> 3) & 7) - 3);
        return;
      }
      case 6: case 7: case 8:
      case 9: case 10: case 11: {
        const Uint8 button = ButtonOf(Next());
        const Uint32 delay = Delay(Next());
        const int x = X(Next());
        Button(opcode < 9 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, button, delay, x, Y(Next()), window_id_);
        return;
      }
      case 12: case 13:
        Window(SDL_WINDOWEVENT_EXPOSED);
        return;
      case 14: {
        // A client area with no pixels in one direction or both.
        const Uint32 kind = Next();
        const int extent = 1 + static_cast<int>(Next() % kMaxWidth);
        if (kind % 3 == 0) Window(SDL_WINDOWEVENT_SIZE_CHANGED, extent, 0);
        if (kind % 3 == 1) Window(SDL_WINDOWEVENT_SIZE_CHANGED, 0, extent);
        if (kind % 3 == 2) Window(SDL_WINDOWEVENT_SIZE_CHANGED, 0, 0);
        return;
      }
      case 15:
        Window(SDL_WINDOWEVENT_MINIMIZED);
        return;
      case 16:
        Window(Next() % 2 == 0 ? SDL_WINDOWEVENT_RESTORED : SDL_WINDOWEVENT_MAXIMIZED);
        return;
      case 17: case 18: case 19: {
        const int width = 1 + static_cast<int>(Next() % kMaxWidth);
        Part().push_back(RealResize{width, 1 + static_cast<int>(Next() % kMaxHeight)});
        return;
      }
      case 20: {
        const Uint32 kind = Next() % 4;
        if (kind == 1) {
          SDL_Event quit = {};
          quit.quit.type = SDL_QUIT;
          quit.quit.timestamp = time_;
          Part().push_back(quit);
        } else {
          // kind 2 is another window's close.
          Window(SDL_WINDOWEVENT_CLOSE, 0, 0, kind == 2 ? window_id_ + 1 : 0);
        }
        return;
      }
      case 21: {
        // Events the form has no use for.
        const Uint32 kind = Next() % 6;
        if (kind == 0) {
          Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 5, 5, window_id_ + 1);
          Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 5, 5, window_id_ + 1);
        } else if (kind == 1) {
          Window(SDL_WINDOWEVENT_EXPOSED, 0, 0, window_id_ + 1);
        } else if (kind == 2) {
          Window(SDL_WINDOWEVENT_RESIZED, kMaxWidth, kMaxHeight);
        } else if (kind == 3) {
          Window(SDL_WINDOWEVENT_MOVED, 10, 10);
        } else if (kind == 4) {
          Window(SDL_WINDOWEVENT_FOCUS_GAINED);
        } else {
          SDL_Event key = {};
          key.key.type = SDL_KEYDOWN;
          key.key.timestamp = time_;
          key.key.windowID = window_id_;
          key.key.state = SDL_PRESSED;
          key.key.keysym.sym = SDLK_SPACE;
          Part().push_back(key);
        }
        return;
      }
      case 22: case 23: case 24: case 25: {
        // What comes next is queued by the handler's next run.
        const Uint32 byte = Next();
        Plan plan;
        plan.drawing = byte % 4 == 0 ? Drawing::None : byte % 4 == 3 ? Drawing::Animation : Drawing::Shapes;
        plan.draw_first = (byte & 4) != 0;
        plan.fail = byte >= 248;
        script_.plans.push_back(plan);
        script_.parts.emplace_back();
        return;
      }
      case 26: {
        // Sizes no buffer can have; mostly a harmless expose instead.
        const Uint32 kind = Next();
        if (kind == 0) Window(SDL_WINDOWEVENT_SIZE_CHANGED, 1'000'000, 1'000'000);
        else if (kind == 1) Window(SDL_WINDOWEVENT_SIZE_CHANGED, -1, kHeight);
        else Window(SDL_WINDOWEVENT_EXPOSED);
        return;
      }
      case 27: case 28:
        time_ += Delay(Next());
        return;
      default: {
        // A click next to the last one: the makings of double-clicks across other events.
        const Uint32 delay = Delay(Next());
        const Uint32 offset = Next();
        Click(delay, last_x_ + static_cast<int>(offset & 7) - 3, last_y_ + static_cast<int>((offset >> 3) & 7) - 3);
        return;
      }
    }
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  Uint32 window_id_;
  Uint32 time_ = 0;
  int last_x_ = 10;
  int last_y_ = 10;
  Script script_;
};

// ---- The model ---------------------------------------------------------------------------------

// The form as its users see it, at one moment.
struct Snapshot {
  int surface_width = 0;
  int surface_height = 0;
  int window_width = 0;
  int window_height = 0;
  // Per pixel of the client area: repainted and not drawn on since.
  std::vector<std::uint8_t> clean;
  // The window's framebuffer holds the core's pixels (where both have them).
  bool shows_surface = true;
};

struct Expectation {
  std::vector<Snapshot> runs;  // at the start of each handler run
  Snapshot end;
  bool ended = false;           // a close or a fatal error ended the loop
  int status = 0;
  int error_number = 0;         // of the fatal error
  std::size_t left_queued = 0;  // events queued behind the end, never handled
  std::size_t last_part = 0;    // the last part of the script that was queued
  bool minimised = false;
};

// The rules, from the window system's side: a click is a primary press and its release on the
// client area (as the window system has it when the release is handled); a primary press within
// 500 ms (unsigned, so across the clock's wrap) and 2 px of the previous primary press that
// started a pair is a double-click's second press and makes no click, and it ends the pair; any
// other button's press ends a pair and cancels a pending click. Exposes repaint the whole client
// area, size events resize it (0 x 0 while minimised; a restore brings the window's size back),
// and a close or a fatal error ends the loop.
class Model {
 public:
  Model(const Script& script, Uint32 window_id) : script_(script), window_id_(window_id) {}

  Expectation Run() {
    Queue(0);
    while (!stopped_ && !queue_.empty()) {
      const SDL_Event event = queue_.front();
      queue_.pop_front();
      Handle(event);
    }
    out_.ended = stopped_;
    out_.end = Now();
    out_.left_queued = queue_.size();
    out_.minimised = minimised_;
    return std::move(out_);
  }

 private:
  void Queue(std::size_t part) {
    if (part >= script_.parts.size()) return;
    out_.last_part = part;
    for (const Action& action : script_.parts[part]) {
      if (const auto* event = std::get_if<SDL_Event>(&action)) {
        queue_.push_back(*event);
        continue;
      }
      const auto& resize = std::get<RealResize>(action);
      if (resize.width == window_width_ && resize.height == window_height_) continue;
      // SDL 2.26 drops the window's size events still queued and says the new size once; when it
      // dropped a "resized" it says that again too, first.
      bool dropped_resized = false;
      std::erase_if(queue_, [&](const SDL_Event& queued) {
        const bool size_event = queued.type == SDL_WINDOWEVENT && queued.window.windowID == window_id_ &&
                                (queued.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                 queued.window.event == SDL_WINDOWEVENT_RESIZED);
        if (size_event && queued.window.event == SDL_WINDOWEVENT_RESIZED) dropped_resized = true;
        return size_event;
      });
      for (SDL_WindowEventID id : {SDL_WINDOWEVENT_RESIZED, SDL_WINDOWEVENT_SIZE_CHANGED}) {
        if (id == SDL_WINDOWEVENT_RESIZED && !dropped_resized) continue;
        SDL_Event changed = {};
        changed.window.type = SDL_WINDOWEVENT;
        changed.window.windowID = window_id_;
        changed.window.event = static_cast<Uint8>(id);
        changed.window.data1 = resize.width;
        changed.window.data2 = resize.height;
        queue_.push_back(changed);
      }
      window_width_ = resize.width;
      window_height_ = resize.height;
      // A new framebuffer, which holds nothing until the form shows its pixels there.
      shows_surface_ = false;
    }
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        Stop(0);
        return;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.windowID == window_id_) Press(event.button);
        return;
      case SDL_MOUSEBUTTONUP:
        if (event.button.windowID == window_id_) Release(event.button);
        return;
      case SDL_WINDOWEVENT:
        if (event.window.windowID == window_id_) OnWindow(event.window);
        return;
      default:
        return;
    }
  }

  void Press(const SDL_MouseButtonEvent& press) {
    if (press.button != SDL_BUTTON_LEFT) {
      pair_start_.reset();
      pending_ = false;
      return;
    }
    if (pair_start_ && press.timestamp - pair_start_->timestamp < kDoubleClickMilliseconds &&
        std::abs(press.x - pair_start_->x) <= kDoubleClickSlop && std::abs(press.y - pair_start_->y) <= kDoubleClickSlop) {
      pair_start_.reset();
      pending_ = false;
      return;
    }
    pair_start_ = press;
    pending_ = true;
  }

  void Release(const SDL_MouseButtonEvent& release) {
    if (release.button != SDL_BUTTON_LEFT || !pending_) return;
    pending_ = false;
    if (release.x >= 0 && release.y >= 0 && release.x < window_width_ && release.y < window_height_) Click();
  }

  void Click() {
    const std::size_t run = out_.runs.size();
    out_.runs.push_back(Now());
    const Plan plan = script_.PlanFor(run);
    if (plan.draw_first) Draw(plan);
    Queue(run + 1);
    if (!plan.draw_first) Draw(plan);
    if (plan.fail) Stop(1, error::kOverflow);
  }

  void Draw(const Plan& plan) {
    if (plan.drawing != Drawing::None) std::fill(clean_.begin(), clean_.end(), 0);
  }

  void OnWindow(const SDL_WindowEvent& window) {
    switch (window.event) {
      case SDL_WINDOWEVENT_CLOSE:
        Stop(0);
        return;
      case SDL_WINDOWEVENT_EXPOSED:
        if (surface_width_ > 0 && surface_height_ > 0) {
          std::fill(clean_.begin(), clean_.end(), 1);
          shows_surface_ = true;
        }
        return;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (!minimised_) Resize(window.data1, window.data2);
        return;
      case SDL_WINDOWEVENT_MINIMIZED:
        minimised_ = true;
        Resize(0, 0);
        return;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
        if (!minimised_) return;
        minimised_ = false;
        Resize(window_width_, window_height_);
        return;
      default:
        return;
    }
  }

  // Every size event the form handles shows the whole client area again (SDL made the
  // framebuffer new with it), whether the size changed or not.
  void Resize(int width, int height) {
    if (width == surface_width_ && height == surface_height_) {
      shows_surface_ = true;
      return;
    }
    if (width < 0 || height < 0) return Stop(1, error::kInvalidArgument);
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxPixels) {
      return Stop(1, error::kOutOfMemory);
    }
    std::vector<std::uint8_t> clean(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 1);
    for (int y = 0; y < std::min(height, surface_height_); ++y) {
      for (int x = 0; x < std::min(width, surface_width_); ++x) {
        clean[static_cast<std::size_t>(y * width + x)] = clean_[static_cast<std::size_t>(y * surface_width_ + x)];
      }
    }
    clean_ = std::move(clean);
    surface_width_ = width;
    surface_height_ = height;
    shows_surface_ = true;
  }

  void Stop(int status, int error_number = 0) {
    stopped_ = true;
    out_.status = status;
    out_.error_number = error_number;
  }

  Snapshot Now() const {
    return {surface_width_, surface_height_, window_width_, window_height_, clean_, shows_surface_};
  }

  const Script& script_;
  Uint32 window_id_;
  std::deque<SDL_Event> queue_;
  int window_width_ = kWidth;
  int window_height_ = kHeight;
  int surface_width_ = kWidth;
  int surface_height_ = kHeight;
  std::vector<std::uint8_t> clean_ = std::vector<std::uint8_t>(kWidth * kHeight, 1);
  bool shows_surface_ = true;
  bool minimised_ = false;
  std::optional<SDL_MouseButtonEvent> pair_start_;
  bool pending_ = false;
  bool stopped_ = false;
  Expectation out_;
};

// With TWILK_FUZZ_TRACE set, what an input decodes to and what the model expects of it: for
// reading a reproducer.
void Trace(const Script& script, const Expectation& expected) {
  for (std::size_t part = 0; part < script.parts.size(); ++part) {
    if (part == 0) {
      std::fprintf(stderr, "queued before the loop:\n");
    } else {
      const Plan plan = script.PlanFor(part - 1);
      std::fprintf(stderr, "queued by run %zu (drawing %d%s%s):\n", part - 1, static_cast<int>(plan.drawing),
                   plan.draw_first ? ", first" : ", last", plan.fail ? ", then fails" : "");
    }
    for (const Action& action : script.parts[part]) {
      if (const auto* resize = std::get_if<RealResize>(&action)) {
        std::fprintf(stderr, "  window resized to %dx%d\n", resize->width, resize->height);
        continue;
      }
      const SDL_Event& event = std::get<SDL_Event>(action);
      if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        std::fprintf(stderr, "  button %d %s at %d,%d time %u window %u\n", event.button.button,
                     event.type == SDL_MOUSEBUTTONDOWN ? "down" : "up", event.button.x, event.button.y,
                     event.button.timestamp, event.button.windowID);
      } else if (event.type == SDL_WINDOWEVENT) {
        std::fprintf(stderr, "  window event %d (%d, %d) window %u\n", event.window.event, event.window.data1,
                     event.window.data2, event.window.windowID);
      } else {
        std::fprintf(stderr, "  event 0x%x\n", event.type);
      }
    }
  }
  std::fprintf(stderr, "expected: %zu runs, status %d, %zu events left queued, client area %dx%d\n",
               expected.runs.size(), expected.status, expected.left_queued, expected.end.surface_width,
               expected.end.surface_height);
}

// ---- The real form -----------------------------------------------------------------------------

class RecordingReporter final : public FatalErrorReporter {
 public:
  void Show(std::string_view title, std::string_view message, SDL_Window* parent) override {
    ++shown;
    last_title = title;
    last_message = message;
    last_parent = parent;
  }
  int shown = 0;
  std::string last_title;
  std::string last_message;
  SDL_Window* last_parent = nullptr;
};

struct Fixture {
  std::vector<std::uint8_t> picture;
  std::unique_ptr<testing::Form> form;
  Uint32 window_id = 0;
};

Fixture& TheFixture() {
  static Fixture* fixture = [] {
    // The events are injected into SDL's queue; on X11 the form would read X's own instead.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    CHECK(SDL_Init(0) == 0, std::string("SDL_Init: ") + SDL_GetError());
    auto* made = new Fixture;
    made->picture = testing::PictureBmp();
    CHECK(!made->picture.empty(), std::string("cannot make the picture: ") + SDL_GetError());
    const FormDescription description = testing::TestFormDescription("FUZZ FORM", made->picture);
    auto form = testing::Form::Create(description);
    CHECK(form.ok(), "cannot build the form: " + (form.ok() ? std::string() : form.error().description));
    made->form = std::move(form.value());
    made->window_id = SDL_GetWindowID(made->form->window());
    return made;
  }();
  return *fixture;
}

std::string Where(const char* moment, std::size_t run, int x, int y) {
  return std::string(moment) + " " + std::to_string(run) + ", pixel (" + std::to_string(x) + "," + std::to_string(y) + ")";
}

std::string Hex(std::uint32_t pixel) {
  char text[16];
  std::snprintf(text, sizeof text, "%06x", pixel);
  return text;
}

// The form against the model's snapshot: the client area's size, the repainted pixels, and the
// window's framebuffer.
void CheckSnapshot(const testing::Form& form, const Snapshot& expected, const char* moment, std::size_t run) {
  const PixelBuffer& pixels = form.surface().pixels();
  const std::string at = std::string(moment) + " " + std::to_string(run);
  CHECK(pixels.width() == expected.surface_width && pixels.height() == expected.surface_height,
        at + ": the client area is " + std::to_string(pixels.width()) + "x" + std::to_string(pixels.height()) +
            ", expected " + std::to_string(expected.surface_width) + "x" + std::to_string(expected.surface_height));
  int window_width = 0;
  int window_height = 0;
  SDL_GetWindowSize(form.window(), &window_width, &window_height);
  CHECK(window_width == expected.window_width && window_height == expected.window_height,
        at + ": the window is " + std::to_string(window_width) + "x" + std::to_string(window_height));
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x) {
      if (expected.clean[static_cast<std::size_t>(y * pixels.width() + x)] != 0) {
        CHECK(pixels.At(x, y) == Untouched(x, y), Where(moment, run, x, y) + ": repainted, yet " + Hex(pixels.At(x, y)) +
                                                     " instead of " + Hex(Untouched(x, y)));
      }
    }
  }
  if (!expected.shows_surface) return;
  SDL_Surface* shown = SDL_GetWindowSurface(form.window());
  CHECK(shown != nullptr, at + ": no window surface");
  for (int y = 0; y < std::min(pixels.height(), shown->h); ++y) {
    const auto* row = static_cast<const std::uint8_t*>(shown->pixels) + y * shown->pitch;
    for (int x = 0; x < std::min(pixels.width(), shown->w); ++x) {
      std::uint32_t pixel = 0;
      std::memcpy(&pixel, row + x * shown->format->BytesPerPixel, shown->format->BytesPerPixel);
      Uint8 r = 0, g = 0, b = 0;
      SDL_GetRGB(pixel, shown->format, &r, &g, &b);
      const std::uint32_t seen = Colour::FromRgb(r, g, b).ToPixel();
      CHECK(seen == pixels.At(x, y), Where(moment, run, x, y) + ": the window shows " + Hex(seen) +
                                         ", the core holds " + Hex(pixels.At(x, y)));
    }
  }
}

void Queue(const std::vector<Action>& part, SDL_Window* window) {
  for (const Action& action : part) {
    if (const auto* event = std::get_if<SDL_Event>(&action)) {
      // Added as is: SDL_PushEvent would stamp its own time over the script's.
      SDL_Event copy = *event;
      CHECK(SDL_PeepEvents(&copy, 1, SDL_ADDEVENT, 0, 0) == 1, std::string("cannot queue an event: ") + SDL_GetError());
      continue;
    }
    const auto& resize = std::get<RealResize>(action);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (resize.width != width || resize.height != height) SDL_SetWindowSize(window, resize.width, resize.height);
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

// Back to the same start for every input: the window and its client area at 40 x 30 showing
// background and picture, not minimised, no press waiting to pair or to be released.
void Reset(Fixture& fixture) {
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_Window* window = fixture.form->window();
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (width != kWidth || height != kHeight) SDL_SetWindowSize(window, kWidth, kHeight);
  std::vector<Action> reset;
  SDL_Event event = {};
  event.button.type = SDL_MOUSEBUTTONDOWN;
  event.button.windowID = fixture.window_id;
  event.button.button = SDL_BUTTON_MIDDLE;
  reset.push_back(event);
  for (SDL_WindowEventID id : {SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_SIZE_CHANGED, SDL_WINDOWEVENT_EXPOSED,
                               SDL_WINDOWEVENT_CLOSE}) {
    event = {};
    event.window.type = SDL_WINDOWEVENT;
    event.window.windowID = fixture.window_id;
    event.window.event = static_cast<Uint8>(id);
    event.window.data1 = kWidth;
    event.window.data2 = kHeight;
    reset.push_back(event);
  }
  Queue(reset, window);
  RecordingReporter reporter;
  const int status = fixture.form->Run([](DrawingSurface&, RandomSource&) -> Status { Fail("a click while resetting"); },
                                       reporter);
  CHECK(status == 0 && reporter.shown == 0, "resetting the form failed");
  Snapshot start{kWidth, kHeight, kWidth, kHeight, std::vector<std::uint8_t>(kWidth * kHeight, 1), true};
  CheckSnapshot(*fixture.form, start, "after the reset", 0);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

int FuzzOne(const std::uint8_t* data, std::size_t size) {
  Fixture& fixture = TheFixture();
  current_input_size = size;
  Reset(fixture);

  Script script = Decoder(data, size, fixture.window_id).Decode();
  Expectation expected = Model(script, fixture.window_id).Run();
  if (!expected.ended) {
    // The loop would wait for ever: the window is closed once everything queued is handled.
    SDL_Event close = {};
    close.window.type = SDL_WINDOWEVENT;
    close.window.windowID = fixture.window_id;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    script.parts[expected.last_part].push_back(close);
    expected = Model(script, fixture.window_id).Run();
    CHECK(expected.ended, "the model does not end at the close it was given");
  }

  static const bool trace = std::getenv("TWILK_FUZZ_TRACE") != nullptr;
  if (trace) Trace(script, expected);

  testing::Form& form = *fixture.form;
  std::size_t runs = 0;
  bool running = false;
  ClickHandler handler = [&](DrawingSurface& surface, RandomSource& random) -> Status {
    CHECK(!running, "a click was handled inside a run");
    CHECK(runs < expected.runs.size(), "the handler ran " + std::to_string(runs + 1) + " times, expected " +
                                           std::to_string(expected.runs.size()));
    CheckSnapshot(form, expected.runs[runs], "at the start of run", runs);
    running = true;
    const Plan plan = script.PlanFor(runs);
    if (plan.draw_first) {
      Status drawn = Draw(plan.drawing, surface, random);
      CHECK(drawn.ok(), "drawing failed: " + (drawn.ok() ? std::string() : drawn.error().description));
    }
    if (runs + 1 < script.parts.size()) Queue(script.parts[runs + 1], form.window());
    if (!plan.draw_first) {
      Status drawn = Draw(plan.drawing, surface, random);
      CHECK(drawn.ok(), "drawing failed: " + (drawn.ok() ? std::string() : drawn.error().description));
    }
    running = false;
    ++runs;
    if (plan.fail) return error::Overflow();
    return {};
  };

  Queue(script.parts[0], form.window());
  RecordingReporter reporter;
  const int status = form.Run(handler, reporter);

  CHECK(runs == expected.runs.size(),
        "the handler ran " + std::to_string(runs) + " times, expected " + std::to_string(expected.runs.size()));
  CHECK(status == expected.status,
        "the loop returned " + std::to_string(status) + ", expected " + std::to_string(expected.status));
  if (status == 0) {
    CHECK(reporter.shown == 0, "an error was reported on a loop that ended with the close");
  } else {
    CHECK(reporter.shown == 1, "the fatal error was reported " + std::to_string(reporter.shown) + " times");
    CHECK(reporter.last_title == "FUZZ FORM" && reporter.last_parent == form.window(), "the error box is misplaced");
    const std::string opening = "Run-time error '" + std::to_string(expected.error_number) + "':";
    CHECK(reporter.last_message.rfind(opening, 0) == 0, "the error reported is \"" + reporter.last_message +
                                                            "\", expected " + opening);
  }
  const int left = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
  CHECK(left == static_cast<int>(expected.left_queued), std::to_string(left) + " events are left queued behind the end, expected " +
                                                           std::to_string(expected.left_queued));
  CheckSnapshot(form, expected.end, "at the end after run", runs);
  // Everything it will ever handle is handled: a window at the size the form believes it has
  // shows the form's pixels, whatever sizes it went through on the way. Not so when the close
  // came before events it will never read (a size change among them may have dropped SDL's
  // framebuffer): the program ends there with its window.
  const Snapshot& end = expected.end;
  if (status == 0 && expected.left_queued == 0 && !expected.minimised && !end.shows_surface && end.surface_width == end.window_width &&
      end.surface_height == end.window_height) {
    CheckSnapshot(form, Snapshot{end.surface_width, end.surface_height, end.window_width, end.window_height, end.clean, true},
                  "the window once all is handled, after run", runs);
  }
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  return 0;
}

}  // namespace
}  // namespace twilk

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return twilk::FuzzOne(data, size); }
