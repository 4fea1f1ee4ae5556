// The browser's window: each call goes to the worker's JavaScript (twilk_library.js).
#include "platform/web/port.h"

#include <emscripten/emscripten.h>

extern "C" {
// The page's devicePixelRatio as the worker last heard of it.
double twilk_js_device_scale();
// The client area's size as the page laid it out before the window opened, if it did: 0 if not.
int twilk_js_window_size(int* width, int* height);
void twilk_js_open_window(const char* title, int title_length, int width, int height);
// The canvas's backing store becomes this many device pixels (what is inside it is kept).
void twilk_js_canvas_size(int width, int height);
// Posts the rectangles (x, y, width, height each, none empty) to the page, their pixels packed one
// rectangle after the other in `rgba`; 0 on failure.
int twilk_js_present(const std::uint32_t* rgba, const int* rects, int count);
void twilk_js_fatal(const char* title, int title_length, const char* message, int message_length);
// Tells the page a run started (ended 0) or ended (ended 1, with the clock reads it made and what
// presenting took).
void twilk_js_run(int width, int height, int ended, double clock_reads, double present_milliseconds,
                  double presented_pixels);
}

namespace twilk {
namespace {

static_assert(sizeof(Rect) == 4 * sizeof(int), "rectangles go to the page as four ints each");

// 0x00RRGGBB to the bytes R, G, B, 255 that the canvas takes, as one little-endian word.
constexpr std::uint32_t ToCanvasPixel(std::uint32_t pixel) {
  return 0xff000000u | ((pixel & 0xffu) << 16) | (pixel & 0xff00u) | ((pixel >> 16) & 0xffu);
}
static_assert(ToCanvasPixel(0x00123456u) == 0xff563412u);

constexpr double kFrameMilliseconds = 1000.0 / 60;

}  // namespace

WebPort::WebPort(double (*now)()) : now_(now != nullptr ? now : emscripten_get_now) {}

double WebPort::DeviceScale() { return twilk_js_device_scale(); }

Result<OpenedWindow> WebPort::OpenWindow(const FormDescription& description, int scale,
                                         std::span<const IconImage> icon) {
  // The page's icon is its manifest's.
  (void)icon;
  OpenedWindow opened;
  opened.width = description.ClientWidthPixels() * scale;
  opened.height = description.ClientHeightPixels() * scale;
  // The page holds a window that its viewport cannot show whole to a smaller size, as a window
  // manager constrains one larger than the screen; the client area is what it is shown at.
  if (int width = 0, height = 0; twilk_js_window_size(&width, &height) != 0) {
    opened.width = width;
    opened.height = height;
  }
  twilk_js_open_window(description.title.data(), static_cast<int>(description.title.size()), opened.width,
                       opened.height);
  return opened;
}

Result<RawInput> WebPort::NextInput() {
  return RunError{error::kDeviceError, "The page hands inputs to the program; it does not wait for them"};
}

Status WebPort::Present(const PixelBuffer& pixels, std::span<const Rect> rects) {
  if (pixels.width() != canvas_width_ || pixels.height() != canvas_height_) {
    // What waits goes at the size it was presented at.
    if (Status posted = Post(); !posted.ok()) return posted;
    canvas_width_ = pixels.width();
    canvas_height_ = pixels.height();
    twilk_js_canvas_size(canvas_width_, canvas_height_);
  }
  for (const Rect& rect : rects) {
    if (rect.width > 0 && rect.height > 0) waiting_.push_back(rect);
  }
  waiting_pixels_ = &pixels;
  if (running_ && now_() - last_post_ < kFrameMilliseconds) return {};
  return Post();
}

void WebPort::RunBegins(const RunBounds& run) {
  presented_ = {};
  twilk_js_run(run.width, run.height, 0, 0, 0, 0);
  running_ = true;
}

Status WebPort::RunEnded(const RunBounds& run, bool completed) {
  running_ = false;
  const Status posted = Post();
  if (completed && posted.ok()) {
    twilk_js_run(run.width, run.height, 1, static_cast<double>(run.clock_reads), presented_.milliseconds,
                 static_cast<double>(presented_.pixels));
  }
  return posted;
}

// The conversion to the canvas's bytes is done here, where the compiler makes a tight loop of it,
// and the page gets one buffer to hand over.
Status WebPort::Post() {
  if (waiting_.empty()) return {};
  const PixelBuffer& pixels = *waiting_pixels_;
  shown_.clear();
  std::size_t total = 0;
  for (const Rect& rect : waiting_) {
    const Rect area = rect.Intersect(pixels.Bounds());
    if (area.IsEmpty()) continue;
    shown_.push_back(area);
    total += static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height);
  }
  waiting_.clear();
  if (shown_.empty()) return {};
  const double started = now_();
  packed_.resize(total);
  std::uint32_t* out = packed_.data();
  for (const Rect& rect : shown_) {
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
      const std::uint32_t* row = pixels.Row(y) + rect.x;
      for (int x = 0; x < rect.width; ++x) out[x] = ToCanvasPixel(row[x]);
      out += rect.width;
    }
  }
  const int posted = twilk_js_present(packed_.data(), &shown_.front().x, static_cast<int>(shown_.size()));
  last_post_ = now_();
  presented_.milliseconds += last_post_ - started;
  presented_.pixels += total;
  if (!posted) return RunError{error::kDeviceError, "Cannot show the window"};
  return {};
}

PointerInput PagePointer(int pressed, int primary, double time, int x, int y, int judged) {
  PointerInput pointer;
  pointer.pressed = pressed != 0;
  pointer.button = primary != 0 ? PointerButton::Primary : PointerButton::Other;
  pointer.time = static_cast<std::uint32_t>(static_cast<std::uint64_t>(time));
  pointer.x = x;
  pointer.y = y;
  pointer.judged = judged == 2   ? DoubleClickJudgement::Second
                   : judged == 1 ? DoubleClickJudgement::First
                                 : DoubleClickJudgement::ByTimeAndDistance;
  return pointer;
}

KeyInput PageKey(int key, int pressed, int with_command) {
  KeyInput input;
  input.key = key == 0 ? Key::Enter : key == 1 ? Key::Space : Key::Other;
  input.pressed = pressed != 0;
  input.with_command = with_command != 0;
  return input;
}

void WebPort::ShowFatal(std::string_view title, std::string_view message, std::span<const IconImage> icon) {
  (void)icon;
  twilk_js_fatal(title.data(), static_cast<int>(title.size()), message.data(), static_cast<int>(message.size()));
}

}  // namespace twilk
