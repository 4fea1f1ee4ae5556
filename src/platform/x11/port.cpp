// The window built from its description, its inputs, presenting, and the error box, on Xlib.
#include "platform/x11/port.h"

#include <cassert>
#include <cstdio>

#include "platform/x11/message_box.h"
#include "platform/x11/settings.h"
#include "platform/x11/window_class.h"

namespace twilk {
namespace {

// The program's window, whose destruction by another client fails the requests made for it until
// the port hears of it; those errors are expected, every other goes where it went before.
Window g_window = 0;
XErrorHandler g_previous_handler = nullptr;

int ForgiveTheDestroyedWindow(Display* display, XErrorEvent* error) {
  if (g_window != 0 && error->resourceid == g_window &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    return 0;
  }
  return g_previous_handler != nullptr ? g_previous_handler(display, error) : 0;
}

}  // namespace

X11Port::X11Port(X11PortOptions options) : options_(std::move(options)) {}

X11Port::~X11Port() {
  presenter_.reset();
  if (g_window != 0 && g_window == parts_.window) {
    XSetErrorHandler(g_previous_handler);
    g_window = 0;
  }
  if (display_ == nullptr) return;
  if (parts_.window != 0 && !(events_ && events_->destroyed())) XDestroyWindow(display_, parts_.window);
  if (parts_.colormap != 0) XFreeColormap(display_, parts_.colormap);
  XCloseDisplay(display_);
}

Status X11Port::Connect() {
  if (display_ != nullptr) return {};
  display_ = XOpenDisplay(options_.display_name.empty() ? nullptr : options_.display_name.c_str());
  if (display_ == nullptr) {
    const char* name = XDisplayName(options_.display_name.empty() ? nullptr : options_.display_name.c_str());
    return RunError{error::kDeviceError, std::string("Cannot open the display \"") + (name != nullptr ? name : "") +
                                             "\": no X server answers there (is DISPLAY set?)"};
  }
  return {};
}

double X11Port::DeviceScale() {
  // A display that will not open says so when the window is asked for.
  if (!Connect().ok()) return 1.0;
  return DisplayDeviceScale(display_);
}

Result<OpenedWindow> X11Port::OpenWindow(const FormDescription& description, int scale,
                                         std::span<const IconImage> icon) {
  assert(!icon.empty());
  assert(parts_.window == 0);
  if (Status connected = Connect(); !connected.ok()) return connected.error();
  auto parts = CreateX11Window(display_, description, scale, icon);
  if (!parts.ok()) return parts.error();
  parts_ = parts.value();
  // A held key repeats as presses alone, without the releases the server would put between them.
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(display_, True, &detectable);
  presenter_ = std::make_unique<X11Presenter>(display_, parts_.window, parts_.visual, parts_.depth,
                                              options_.shared_memory);
  events_.emplace(display_, parts_.window, parts_.size);
  g_window = parts_.window;
  g_previous_handler = XSetErrorHandler(ForgiveTheDestroyedWindow);
  OpenedWindow opened;
  opened.width = parts_.size.width;
  opened.height = parts_.size.height;
  opened.double_click =
      DoubleClickLimitsFrom(ParseXSettingsIntegers(XSettingsOf(display_, DefaultScreen(display_))));
  return opened;
}

Result<RawInput> X11Port::NextInput() {
  assert(events_);
  while (pending_.empty()) {
    XEvent event;
    // Blocks until the server sends something; a lost connection ends the program in Xlib.
    XNextEvent(display_, &event);
    if (presenter_->TakeCompletion(event)) continue;
    events_->Translate(event, pending_);
    if (events_->destroyed()) presenter_->WindowDestroyed();
  }
  RawInput next = std::move(pending_.front());
  pending_.pop_front();
  return next;
}

Status X11Port::Present(const PixelBuffer& pixels, std::span<const Rect> rects) {
  assert(presenter_);
  // A window destroyed by another client: the run goes on to its end unseen, as after a close.
  if (events_ && events_->destroyed()) return {};
  if (!shown_) {
    // Hidden until now, so that it appears with its picture in it; the map's expose repaints what
    // the window manager had not yet shown.
    XMapWindow(display_, parts_.window);
    shown_ = true;
  }
  return presenter_->Present(pixels, rects);
}

void X11Port::ShowFatal(std::string_view title, std::string_view message, std::span<const IconImage> icon) {
  const X11MessageBox box{title, message, kWindowClass,
                          events_ && events_->destroyed() ? 0 : parts_.window, icon};
  if (ShowX11MessageBox(box) == X11BoxOutcome::Dismissed) return;
  std::fprintf(stderr, "twilk: cannot show the error message box: no X display opens\n");
}

}  // namespace twilk
