// Resources and Port: what a platform gives the forms loop. A platform is one folder under
// src/platform/ that implements both; everything that is not platform work (the click rule, the
// set-up from the window description, the fatal path and its text, what each event does) lives
// once in the loop. Resources are what the surface needs and nothing of the window, so that a
// program without a window (twilk-render, the benchmarks) takes only them.
//
//   the platform gives the loop                    the loop does
//   ---------------------------------------------  ------------------------------------------------
//   Resources::DecodePicture, OpenFace, Clock      the picture, the text face and the time of
//                                                    day, for the surface and the random source
//   Port::OpenWindow: the window built from the    sizes the surface to the client area and
//     description, hidden until the first          presents all of it (which shows the window)
//     present; its client size and the desktop's
//     double-click limits
//   Port::NextInput: the next raw input, in the    press/release: ClickTracker decides; a click
//     order the user made it (blocks; the loop     runs the handler to its end, and nothing is
//     asks only between runs)                      read meanwhile, so inputs queue in order
//     - press/release with its own time/position   expose: RasterSurface::Repaint, then presented
//       (and the platform's own double-click       size (0 x 0 while minimised): Resize, then all
//       judgement, where it has one)                 presented
//     - an exposed rectangle                       close: the loop ends (after a run that was
//     - the client size                              going on when the user asked)
//     - close
//   Port::Present: rectangles of the buffer shown  called as the handler draws; the one place a
//     at once                                        port may also yield to its platform
//   Port::ShowFatal: a box with one OK button      an error from the handler or the window:
//                                                    ReportFatal writes stderr, shows the box,
//                                                    and the exit status is 1
//   (optional) Port::SetImmediateHandler: where    gives the port a way to handle an expose or a
//     the platform runs a modal loop of its own      size at once (and takes it back before it
//     inside NextInput (a frame being dragged)       goes)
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
  int width = 0;  // 0 x 0 while minimised
  int height = 0;
  friend bool operator==(const SizeInput&, const SizeInput&) = default;
};
struct PointerInput {
  bool pressed = false;  // a press, else a release
  PointerButton button = PointerButton::Primary;
  std::uint32_t time = 0;  // milliseconds on the platform's event clock: when the user did it
  int x = 0;               // client coordinates
  int y = 0;
  DoubleClickJudgement judged = DoubleClickJudgement::ByTimeAndDistance;
  // For a release: the client area as the platform had it then, where its size inputs may come
  // out of order with the releases (a platform that keeps only the latest pending size); otherwise
  // the loop judges against the size the inputs have told it so far.
  std::optional<SizeInput> client;
};
struct ExposeInput {
  Rect area;  // client coordinates, not yet clipped
};
struct CloseInput {};
using RawInput = std::variant<PointerInput, ExposeInput, SizeInput, CloseInput>;

struct OpenedWindow {
  int width = 0;  // the client area as shown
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

  // Creates the window (title, client size, border, icon, placement as described), not shown yet.
  virtual Result<OpenedWindow> OpenWindow(const FormDescription& description) = 0;
  // Blocks until the user or the window system does something the loop cares about.
  virtual Result<RawInput> NextInput() = 0;
  // Shows these rectangles of `pixels` (the whole client area) in the window; the first present
  // shows the window.
  virtual Status Present(const PixelBuffer& pixels, std::span<const Rect> rects) = 0;
  // Shows the message in a box with one OK button over the window (if it was opened) and returns
  // once the user dismissed it, or at once where no box can be shown.
  virtual void ShowFatal(std::string_view title, std::string_view message) = 0;

  // Handles an expose or a size at once; true once the program has ended (an error was shown).
  using ImmediateHandler = std::function<bool(const RawInput&)>;
  // For a platform whose own modal loop (Windows' while the user drags the frame) keeps NextInput
  // from returning: the loop gives the handler once the window is open, and an empty one before it
  // goes. Only exposes and sizes go through it, and only when no input is queued before them.
  virtual void SetImmediateHandler(ImmediateHandler handler) { (void)handler; }
};

}  // namespace twilk
