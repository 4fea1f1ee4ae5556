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
//   Port::OpenWindow: the window built from the    decodes the description's icon once and hands
//     description at scale s with the icon's         over its images; sizes the surface to the
//     images, hidden until the first present; its    client area and presents all of it (which
//     client size and the desktop's double-click     shows the window)
//     limits
//   Port::NextInput: the next raw input, in the    press/release: ClickTracker decides; a click
//     order the user made it (blocks; the loop     runs the handler to its end, and nothing is
//     asks only between runs)                      read meanwhile, so inputs queue in order
//     - press/release with its own time/position   key: Enter or Space going down (not a repeat,
//       (and the platform's own double-click         no Ctrl, Alt or Meta held) is one click at the
//       judgement, where it has one)                 centre
//     - Enter, Space or another key, down or up    cancel: the pending press makes no click
//     - a press that will have no release          expose: RasterSurface::Repaint, then presented
//     - an exposed rectangle                       size (0 x 0 while minimised): Resize, then all
//     - the client size                              presented
//     - a new device scale (another monitor)       scale: the new s, the surface resized to the
//     - close                                        window's device size over it, all presented
//                                                  close: the loop ends (after a run that was
//                                                    going on when the user asked)
//   Port::Present: rectangles of a buffer of the   called as the handler draws; the one place a
//     window's exact device size shown at once      port may also yield to its platform. Past the
//                                                    last whole block the loop fills the strip
//                                                    with the form's back colour
//   Port::ShowFatal: a box with one OK button and  an error from the handler or the window:
//     the icon's images                              ReportFatal writes stderr, shows the box,
//                                                    and the exit status is 1
//   (optional) Port::RunBegins, RunEnded: a run    says when a click's run starts and when it has
//     is a long stretch without inputs               returned, with the clock reads it made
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
#include "forms/ico_decoder.h"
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
// rescaled). Where the window's device size changes with it, the port either gives the new size
// here, so that the window is fitted and shown once, at its new size, or sends it as a SizeInput
// after; the loop shows the old size at the new scale until then.
struct ScaleInput {
  double device_pixels_per_pixel = 1.0;
  std::optional<SizeInput> size;
};
// A key going down or up while the window has the keyboard's focus. Ports report a held key's
// repeats as further presses; the loop tells them apart.
enum class Key { Enter, Space, Other };
struct KeyInput {
  Key key = Key::Other;
  bool pressed = false;        // down, else up
  bool with_command = false;   // Ctrl, Alt or Meta (the Windows or Command key) held with it
  friend bool operator==(const KeyInput&, const KeyInput&) = default;
};
// The press that is down will have no release: the window lost the keyboard's focus or the
// pointer's grab, or the platform cancelled the pointer (a touch taken over for scrolling). Keys
// held down are let go as well.
struct CancelInput {};
struct CloseInput {};
using RawInput =
    std::variant<PointerInput, KeyInput, CancelInput, ExposeInput, SizeInput, ScaleInput, CloseInput>;

// A click's run, as the loop tells the port its bounds.
struct RunBounds {
  int width = 0;  // the client area the run draws on, pixels
  int height = 0;
  std::uint64_t clock_reads = 0;  // reads of the time-of-day clock the run has made so far
  friend bool operator==(const RunBounds&, const RunBounds&) = default;
};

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
  // `icon` holds the description's icon file decoded, every image of it, for the title bar, the
  // task switcher and the like.
  virtual Result<OpenedWindow> OpenWindow(const FormDescription& description, int scale,
                                          std::span<const IconImage> icon) = 0;
  // Blocks until the user or the window system does something the loop cares about.
  virtual Result<RawInput> NextInput() = 0;
  // Shows these rectangles of `pixels` (the whole client area in device pixels, exactly the size
  // the window last reported) in the window; the first present shows the window.
  virtual Status Present(const PixelBuffer& pixels, std::span<const Rect> rects) = 0;
  // Shows the message in a box with one OK button over the window (if it was opened) and returns
  // once the user dismissed it, or at once where no box can be shown. `icon` is the window's, or
  // empty where the failure came before it was decoded.
  virtual void ShowFatal(std::string_view title, std::string_view message, std::span<const IconImage> icon) = 0;

  // A click's run is about to start: nothing is read until RunEnded.
  virtual void RunBegins(const RunBounds& run) { (void)run; }
  // The run has returned, `completed` unless it failed; an error here takes the fatal path too.
  virtual Status RunEnded(const RunBounds& run, bool completed) {
    (void)run;
    (void)completed;
    return {};
  }

  // Handles an expose or a size at once; true once the program has ended (an error was shown).
  using ImmediateHandler = std::function<bool(const RawInput&)>;
  // For a platform whose own modal loop (Windows' while the user drags the frame) keeps NextInput
  // from returning: the loop gives the handler once the window is open, and an empty one before it
  // goes. Only exposes, sizes and scales go through it, and only when no input is queued before
  // them.
  virtual void SetImmediateHandler(ImmediateHandler handler) { (void)handler; }
};

}  // namespace twilk
