// WaylandPort: the forms loop's window on a Wayland compositor, through libwayland-client.
//
// PLATFORM: any compositor with xdg-shell, wl_shm and wp_viewporter (sway, KWin, mutter, weston).
// The window's buffers are its device size and the viewport shows them at its logical size, so
// at every scale the compositor shows the loop's pixels one to one.
//
// Implemented:
//   [x] DeviceScale: wp_fractional_scale_v1's preferred scale where offered, else the whole scale
//       of the outputs the window is on (before it shows: the largest output's)
//   [x] OpenWindow: an xdg_toplevel titled as described, app_id TWILK_APP_ID, the described client
//       size at scale s, a minimum size; decorated by the compositor (xdg-decoration) where it
//       offers to, else by libdecor (title bar, move, resize, close)
//   [x] NextInput, pulled: blocks in wl_display_dispatch (no CPU while idle); configure as a size
//       in device pixels, close
//   [x] ScaleInput: a new preferred scale, or a move to outputs of another scale, with the new
//       device size
//   [x] Present: wl_shm buffers of the window's device size, a free one per present (released
//       buffers reused, brought up to date), damage per rectangle, flushed, never waiting for a
//       frame callback
//   [x] pointer: wl_pointer buttons with the event's time (BTN_LEFT primary), at the last
//       enter or motion; leaving while a button is held cancels the press
//   [x] keys: wl_keyboard through xkbcommon with the compositor's keymap: Return, KP_Enter, space,
//       with Control, Alt or Super as command; leaving cancels what is held
//   [x] ShowFatal: a box of its own (fatal_box.h) in a toplevel over the window, drawn with a
//       built-in bitmap font
//   [ ] ExposeInput: the compositor keeps the window's buffer; nothing is ever to be drawn again
//   [ ] minimised as 0 x 0: xdg-shell (before its suspended state) does not tell
//   [ ] key repeats: the compositor leaves them to the client; a held key is pressed once
//   [ ] the window's icon: Wayland has none; the desktop entry (app_id) carries it
//   [ ] the desktop's double-click limits: Wayland has no setting for them, the defaults are used
//
// DEPENDENCIES: libwayland-client, xkbcommon, libdecor-0 (and a plugin of it for the title bar:
// libdecor-0-plugin-1-cairo), the protocols' XML (wayland-protocols) and wayland-scanner.
#pragma once

#include <deque>
#include <memory>
#include <optional>

#include "forms/port.h"
#include "platform/wayland/display.h"
#include "platform/wayland/seat.h"
#include "platform/wayland/shm_buffers.h"
#include "platform/wayland/toplevel.h"

namespace twilk {

class WaylandPort final : public Port, private ToplevelEvents, private SeatSink {
 public:
  // The port on the compositor that answers, or why none does (at once, nothing is waited for).
  static Result<std::unique_ptr<WaylandPort>> Connect();
  ~WaylandPort() override;

  double DeviceScale() override;
  Result<OpenedWindow> OpenWindow(const FormDescription& description, int scale,
                                  std::span<const IconImage> icon) override;
  Result<RawInput> NextInput() override;
  Status Present(const PixelBuffer& pixels, std::span<const Rect> rects) override;
  void ShowFatal(std::string_view title, std::string_view message, std::span<const IconImage> icon) override;

 private:
  explicit WaylandPort(std::unique_ptr<WaylandDisplay> display);
  // ToplevelEvents
  std::pair<int, int> Configured(int width, int height) override;
  void CloseRequested() override;
  void ScaleChanged(double scale) override;
  // SeatSink
  void Button(bool pressed, bool primary, std::uint32_t time, double x, double y) override;
  void PointerLost() override;
  void KeyChanged(xkb_keysym_t symbol, bool pressed, bool with_command) override;
  void KeyboardLeft() override;

  int DeviceOf(int logical) const;
  void SizeChanged();

  std::unique_ptr<WaylandDisplay> display_;
  std::unique_ptr<WaylandToplevel> window_;
  std::optional<ShmBuffers> buffers_;
  std::deque<RawInput> pending_;
  double scale_ = 1.0;
  int logical_width_ = 0;  // the window's size as the compositor has it
  int logical_height_ = 0;
  bool opening_ = false;
  bool sized_by_compositor_ = false;
  SizeInput device_;  // the device size last told to the loop
  // The logical size of each size on its way to the loop, in pending_'s order, and of the one the
  // loop has taken: its buffers are shown at that, whatever has changed since.
  std::deque<std::pair<int, int>> sizes_on_the_way_;
  std::pair<int, int> loop_logical_;
};

}  // namespace twilk
