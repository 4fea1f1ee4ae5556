// X11Port: the forms loop's window on Xlib alone. The picture, the text face and the clock are the
// resources library's (OpenResources).
//
// Implemented:
//   [x] DeviceScale: GDK_SCALE, the XSETTINGS Gdk/WindowScalingFactor and Xft/DPI, the resource
//       database's Xft.dpi (settings.h)
//   [x] OpenWindow: title (_NET_WM_NAME and WM_NAME), client size, sizable or fixed border, window
//       state, every icon size and each enlarged s times (_NET_WM_ICON), WM_CLASS, WM_DELETE_WINDOW
//       and _NET_WM_PING, _NET_WM_PID and WM_CLIENT_MACHINE, sizes in steps of s, placement left to
//       the window manager, hidden until presented; the compositor and the screen saver left alone
//   [x] NextInput, pulled: XNextEvent through the table of event_translator.h: presses and releases
//       with the server's time, exposed rectangles, every size in order, minimise as 0 x 0, Enter
//       and Space with Ctrl, Alt or the Windows key (held keys repeat as presses), a lost focus or
//       pointer grab as a cancel, close; pings answered
//   [x] the desktop's double-click limits (XSETTINGS), else the defaults
//   [x] Present: MIT-SHM, else XPutImage (presenter.h)
//   [x] ShowFatal: the Xlib box (message_box.h); with no display, only the loop's stderr
//   [ ] SetImmediateHandler: not needed, Xlib has no modal loop of its own
//   [ ] ScaleInput: the desktop's scale is read once, as the window opens
//   [ ] the description's control box and its minimise and maximise buttons: left to the window
//       manager
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "forms/port.h"
#include "platform/x11/event_translator.h"
#include "platform/x11/presenter.h"
#include "platform/x11/window.h"

namespace twilk {

struct X11PortOptions {
  std::string display_name;   // empty: the one DISPLAY names
  bool shared_memory = true;  // false presents through plain requests (for the tests of that path)
};

class X11Port final : public Port {
 public:
  explicit X11Port(X11PortOptions options = {});
  ~X11Port() override;
  X11Port(const X11Port&) = delete;
  X11Port& operator=(const X11Port&) = delete;

  double DeviceScale() override;
  Result<OpenedWindow> OpenWindow(const FormDescription& description, int scale,
                                  std::span<const IconImage> icon) override;
  Result<RawInput> NextInput() override;
  Status Present(const PixelBuffer& pixels, std::span<const Rect> rects) override;
  void ShowFatal(std::string_view title, std::string_view message, std::span<const IconImage> icon) override;

  // The connection and the window once opened, else null and 0 (for the tests and the benches).
  Display* display() const { return display_; }
  Window window() const { return parts_.window; }
  // Whether presents go through shared memory.
  bool shares_memory() const { return presenter_ && presenter_->shares_memory(); }

  // Opens the connection to the X server, if not yet open: the Linux entry asks before it chooses
  // this port.
  Status Connect();

 private:

  X11PortOptions options_;
  Display* display_ = nullptr;
  X11WindowParts parts_;
  std::unique_ptr<X11Presenter> presenter_;
  std::optional<X11EventTranslator> events_;
  std::deque<RawInput> pending_;
  bool shown_ = false;
};

}  // namespace twilk
