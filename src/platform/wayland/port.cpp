// The forms loop's window on Wayland: sizes and scales from the toplevel, inputs from the seat,
// presents through shm buffers.
#include "platform/wayland/port.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <variant>

#include "forms/device_scale.h"
#include "platform/wayland/fatal_box.h"

namespace twilk {
namespace {

// Small enough for any screen, large enough for the title bar's buttons; logical units.
constexpr int kMinWidth = 160;
constexpr int kMinHeight = 120;

Key KeyOf(xkb_keysym_t symbol) {
  switch (symbol) {
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter:
      return Key::Enter;
    case XKB_KEY_space:
      return Key::Space;
    default:
      return Key::Other;
  }
}

}  // namespace

Result<std::unique_ptr<WaylandPort>> WaylandPort::Connect() {
  auto display = WaylandDisplay::Connect();
  if (!display.ok()) return display.error();
  return std::unique_ptr<WaylandPort>(new WaylandPort(std::move(display.value())));
}

WaylandPort::WaylandPort(std::unique_ptr<WaylandDisplay> display) : display_(std::move(display)) {}

WaylandPort::~WaylandPort() {
  if (window_ && display_->seat() != nullptr) display_->seat()->Forget(window_->surface());
  buffers_.reset();
  window_.reset();
}

double WaylandPort::DeviceScale() {
  if (window_) return window_->scale();
  int largest = 1;
  for (const WaylandOutput& output : display_->outputs()) largest = std::max(largest, output.scale);
  return largest;
}

int WaylandPort::DeviceOf(int logical) const { return static_cast<int>(std::lround(logical * scale_)); }

Result<OpenedWindow> WaylandPort::OpenWindow(const FormDescription& description, int scale,
                                             std::span<const IconImage>) {
  scale_ = DeviceScale();
  // The described size in device pixels at the whole scale, as logical units here.
  const auto described = [&description](int whole, double device_scale) {
    return std::pair{std::max(1, static_cast<int>(std::lround(description.ClientWidthPixels() * whole / device_scale))),
                     std::max(1, static_cast<int>(std::lround(description.ClientHeightPixels() * whole / device_scale)))};
  };
  std::tie(logical_width_, logical_height_) = described(scale, scale_);
  const ToplevelLook look{.title = std::string(description.title),
                          .app_id = TWILK_APP_ID,
                          .min_width = kMinWidth,
                          .min_height = kMinHeight,
                          .resizable = true};
  // What the compositor says while the window is being made is taken below, not queued.
  opening_ = true;
  auto window = WaylandToplevel::Open(*display_, *this, look, nullptr);
  opening_ = false;
  if (!window.ok()) return window.error();
  window_ = std::move(window.value());
  if (display_->seat() != nullptr) display_->seat()->Listen(window_->surface(), this);
  buffers_.emplace(*display_);
  // A scale the compositor said while the window was being made (a fractional one comes only
  // then) is the window's from the start: sized for it unless the compositor chose the size, and
  // the loop told as its first input.
  if (window_->scale() != scale_) {
    scale_ = window_->scale();
    if (!sized_by_compositor_) {
      std::tie(logical_width_, logical_height_) = described(twilk::DeviceScale::FromReported(scale_).factor(), scale_);
    }
    pending_.push_back(ScaleInput{.device_pixels_per_pixel = scale_, .size = {}});
  }
  device_ = {DeviceOf(logical_width_), DeviceOf(logical_height_)};
  loop_logical_ = {logical_width_, logical_height_};
  return OpenedWindow{.width = device_.width, .height = device_.height, .double_click = {}};
}

Result<RawInput> WaylandPort::NextInput() {
  while (pending_.empty()) {
    if (const char* failed = display_->seat() != nullptr ? display_->seat()->failure() : nullptr) {
      return RunError{error::kDeviceError, failed};
    }
    if (Status waited = display_->Dispatch(); !waited.ok()) return waited.error();
    if (window_ && !window_->failure().empty()) return RunError{error::kDeviceError, window_->failure()};
  }
  RawInput next = pending_.front();
  pending_.pop_front();
  const auto* scale = std::get_if<ScaleInput>(&next);
  if (std::holds_alternative<SizeInput>(next) || (scale != nullptr && scale->size)) {
    loop_logical_ = sizes_on_the_way_.front();
    sizes_on_the_way_.pop_front();
  }
  return next;
}

Status WaylandPort::Present(const PixelBuffer& pixels, std::span<const Rect> rects) {
  if (!window_) return RunError{error::kDeviceError, "The window is not open"};
  auto buffer = buffers_->Fill(pixels, rects);
  if (!buffer.ok()) return buffer.error();
  // Until the loop has taken a new size or scale (after a run, say), its buffers keep the logical
  // size they were made for.
  window_->Commit(buffer.value(), loop_logical_.first, loop_logical_.second, rects);
  return display_->Flush();
}

std::pair<int, int> WaylandPort::Configured(int width, int height) {
  if (width > 0 && height > 0) {
    sized_by_compositor_ = true;
    logical_width_ = width;
    logical_height_ = height;
    if (!opening_) SizeChanged();
  }
  return {logical_width_, logical_height_};
}

void WaylandPort::SizeChanged() {
  const SizeInput next{DeviceOf(logical_width_), DeviceOf(logical_height_)};
  if (next == device_) return;
  device_ = next;
  pending_.push_back(next);
  sizes_on_the_way_.emplace_back(logical_width_, logical_height_);
}

void WaylandPort::CloseRequested() { pending_.push_back(CloseInput{}); }

void WaylandPort::ScaleChanged(double scale) {
  if (opening_) return;
  scale_ = scale;
  // The new device size comes with the scale: the window is shown once, at its new size. Shown
  // first at the old one, its logical size would change for a frame, and the compositor lays
  // out (centres, tiles) a window by the size it shows.
  ScaleInput input{.device_pixels_per_pixel = scale, .size = {}};
  if (const SizeInput next{DeviceOf(logical_width_), DeviceOf(logical_height_)}; next != device_) {
    device_ = next;
    input.size = next;
    sizes_on_the_way_.emplace_back(logical_width_, logical_height_);
  }
  pending_.push_back(input);
}

void WaylandPort::Button(bool pressed, bool primary, std::uint32_t time, double x, double y) {
  PointerInput input;
  input.pressed = pressed;
  input.button = primary ? PointerButton::Primary : PointerButton::Other;
  input.time = time;
  input.x = static_cast<int>(std::floor(x * scale_));
  input.y = static_cast<int>(std::floor(y * scale_));
  pending_.push_back(input);
}

void WaylandPort::PointerLost() { pending_.push_back(CancelInput{}); }

void WaylandPort::KeyChanged(xkb_keysym_t symbol, bool pressed, bool with_command) {
  pending_.push_back(KeyInput{.key = KeyOf(symbol), .pressed = pressed, .with_command = with_command});
}

void WaylandPort::KeyboardLeft() { pending_.push_back(CancelInput{}); }

void WaylandPort::ShowFatal(std::string_view title, std::string_view message, std::span<const IconImage>) {
  // A connection that broke shows nothing more; the loop has written the message to stderr.
  if (wl_display_get_error(display_->display()) != 0) return;
  ShowFatalBox(*display_, window_.get(), DeviceScale(), title, message);
}

}  // namespace twilk
