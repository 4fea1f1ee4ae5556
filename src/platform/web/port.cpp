// The browser's window: each call goes to the worker's JavaScript (twilk_library.js).
#include "platform/web/port.h"

extern "C" {
// The page's devicePixelRatio as the worker last heard of it.
double twilk_js_device_scale();
void twilk_js_open_window(const char* title, int title_length, int width, int height);
// Posts the rectangles (x, y, width, height each) of the buffer to the page; 0 on failure.
// The canvas's backing store becomes this many device pixels (what is inside it is kept).
void twilk_js_canvas_size(int width, int height);
int twilk_js_present(const std::uint32_t* pixels, int buffer_width, const int* rects, int count);
void twilk_js_fatal(const char* title, int title_length, const char* message, int message_length);
}

namespace twilk {
namespace {

static_assert(sizeof(Rect) == 4 * sizeof(int), "rectangles go to the page as four ints each");

}  // namespace

double WebPort::DeviceScale() { return twilk_js_device_scale(); }

Result<OpenedWindow> WebPort::OpenWindow(const FormDescription& description, int scale) {
  OpenedWindow opened;
  opened.width = description.ClientWidthPixels() * scale;
  opened.height = description.ClientHeightPixels() * scale;
  twilk_js_open_window(description.title.data(), static_cast<int>(description.title.size()), opened.width,
                       opened.height);
  return opened;
}

Result<RawInput> WebPort::NextInput() {
  return RunError{error::kDeviceError, "The page hands inputs to the program; it does not wait for them"};
}

Status WebPort::Present(const PixelBuffer& pixels, std::span<const Rect> rects) {
  if (pixels.width() != canvas_width_ || pixels.height() != canvas_height_) {
    canvas_width_ = pixels.width();
    canvas_height_ = pixels.height();
    twilk_js_canvas_size(canvas_width_, canvas_height_);
  }
  if (rects.empty() || pixels.width() <= 0 || pixels.height() <= 0) return {};
  if (!twilk_js_present(pixels.data(), pixels.width(), &rects.front().x, static_cast<int>(rects.size()))) {
    return RunError{error::kDeviceError, "Cannot show the window"};
  }
  return {};
}

void WebPort::ShowFatal(std::string_view title, std::string_view message) {
  twilk_js_fatal(title.data(), static_cast<int>(title.size()), message.data(), static_cast<int>(message.size()));
}

}  // namespace twilk
