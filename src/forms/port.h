// Resources and Port: what a platform gives the forms loop. A platform is one folder under
// src/platform/ that implements both; everything that is not platform work (the click rule, the
// set-up from the window description, the device scale, the fatal path and its text, what each
// event does) lives once in the loop. Resources are what the surface needs and nothing of the
// window, so that a program without a window (twilk-render, the benchmarks) takes only them.
//
//   the platform gives the loop                    the loop does
//   ---------------------------------------------  ------------------------------------------------
//   Resources::DecodePicture, OpenFace, Clock      the picture, the text face and the time of
//                                                    day, for the surface and the random source
//   Port::DeviceScale: the desktop's device        rounds it to the whole scale s (device_scale.h)
//     pixels per pixel (1 where it says nothing)     each pixel is shown as
//   Port::OpenWindow: the window built from the    sizes the surface to the client area and
//     description at scale s, hidden until the     presents all of it (which shows the window)
//     first present; its client size and the
//     desktop's double-click limits
//   Port::NextInput: the next raw input, in the    press/release: ClickTracker decides; a click
//     order the user made it (blocks; the loop     runs the handler to its end, and nothing is
//     asks only between runs)                      read meanwhile, so inputs queue in order
//     - press/release with its own time/position   expose: RasterSurface::Repaint, then presented
//       (and the platform's own double-click       size (0 x 0 while minimised): Resize, then all
//       judgement, where it has one)                 presented
//     - an exposed rectangle                       scale: the new s, the surface resized to the
//     - the client size                              window's device size over it, all presented
//     - a new device scale (another monitor)       close: the loop ends (after a run that was
//     - close                                        going on when the user asked)
//   Port::Present: rectangles of the buffer shown  called as the handler draws; the one place a
//     at once                                        port may also yield to its platform
//   Port::ShowFatal: a box with one OK button      an error from the handler or the window:
//                                                    ReportFatal writes stderr, shows the box,
//                                                    and the exit status is 1
//   (optional) Port::SetImmediateHandler: where    gives the port a way to handle an expose or a
//     the platform runs a modal loop of its own      size at once (and takes it back before it
//     inside NextInput (a frame being dragged)       goes)
//
// A port speaks device pixels only: every position, rectangle and size it reports, and every
// buffer it is given to present, is in the window's own pixels. At scale 1 they are the surface's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "forms/click_tracker.h"
#include "forms/form_description.h"
#include "surface/pixel_buffer.h"
#include "surface/random_source.h"
#include "surface/text_face.h"

namespace twilk {

struct SizeInput {
  int width = 0;  // device pixels; 0 x 0 while minimised
  int height = 0;
  friend bool operator==(const SizeInput&, const SizeInput&) = default;
};
struct PointerInput {
  bool pressed = false;  // a press, else a release
  PointerButton button = PointerButton::Primary;
  std::uint32_t time = 0;  // milliseconds on the platform's event clock: when the user did it
  int x = 0;               // client coordinates, device pixels
  int y = 0;
  DoubleClickJudgement judged = DoubleClickJudgement::ByTimeAndDistance;
  // For a release: the client area as the platform had it then, where its size inputs may come
  // out of order with the releases (a platform that keeps only the latest pending size); otherwise
  // the loop judges against the size the inputs have told it so far.
  std::optional<SizeInput> client;
};
struct ExposeInput {
  Rect area;  // client coordinates in device pixels, not yet clipped
};
// The window's device pixels per pixel changed (it moved to another monitor, the desktop was
// rescaled). A size follows it where the window's device size changes too.
struct ScaleInput {
  double device_pixels_per_pixel = 1.0;
};
struct CloseInput {};
using RawInput = std::variant<PointerInput, ExposeInput, SizeInput, ScaleInput, CloseInput>;

struct OpenedWindow {
  int width = 0;  // the client area as shown, device pixels
  int height = 0;
  DoubleClickLimits double_click;  // the desktop's, or the defaults
};

// What the surface needs from the platform: no window.
class Resources {
 public:
  virtual ~Resources() = default;

  // The picture, decoded into 0x00RRGGBB pixels; an error is "Invalid picture" (481).
  virtual Result<PixelBuffer> DecodePicture(std::span<const std::uint8_t> encoded) = 0;
  // The window's font, for the surface's text.
  virtual Result<std::unique_ptr<TextFace>> OpenFace(const FontDescription& font) = 0;
  // The time-of-day clock the random source reseeds from; lives as long as the resources.
  virtual TimeOfDayClock& Clock() = 0;
};

// The window.
class Port {
 public:
  virtual ~Port() = default;

  // The desktop's device pixels per pixel where the window will open: 2.0 at 192 dpi, 1.25 at 120
  // dpi, 1.0 where the platform says nothing. The loop makes a whole scale of it.
  virtual double DeviceScale() { return 1.0; }
  // Creates the window (title, client size, border, icon, placement as described), not shown yet.
  // Every size in the description is in pixels: the window's are `scale` times as many device
  // pixels.
  virtual Result<OpenedWindow> OpenWindow(const FormDescription& description, int scale) = 0;
  // Blocks until the user or the window system does something the loop cares about.
  virtual Result<RawInput> NextInput() = 0;
  // Shows these rectangles of `pixels` (the whole client area in device pixels) in the window; the
  // first present shows the window.
  virtual Status Present(const PixelBuffer& pixels, std::span<const Rect> rects) = 0;
  // Shows the message in a box with one OK button over the window (if it was opened) and returns
  // once the user dismissed it, or at once where no box can be shown.
  virtual void ShowFatal(std::string_view title, std::string_view message) = 0;

  // Handles an expose or a size at once; true once the program has ended (an error was shown).
  using ImmediateHandler = std::function<bool(const RawInput&)>;
  // For a platform whose own modal loop (Windows' while the user drags the frame) keeps NextInput
  // from returning: the loop gives the handler once the window is open, and an empty one before it
  // goes. Only exposes, sizes and scales go through it, and only when no input is queued before
  // them.
  virtual void SetImmediateHandler(ImmediateHandler handler) { (void)handler; }
};

}  // namespace twilk
