// The X11 side of the window: what SDL cannot set up, and the desktop's settings and scale.
#include "platform/sdl/x11/window.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/x11/error_trap.h"
#include "platform/sdl/x11/icon.h"
#include "platform/sdl/x11/settings.h"
#include "platform/sdl/x11/xlib.h"

namespace twilk {
namespace {

// The handle is kept as void* so that window.h can stay free of Xlib; each method turns it back
// into a Display* here.
Display* AsDisplay(void* display) { return static_cast<Display*>(display); }

// Runs `requests` under an XErrorTrap and gives an empty Status only when `requests` returns true
// and the trap saw Success; a false return and a caught error each give a kDeviceError that begins
// with `what`.
template <typename Requests>
Status Checked(Display* display, const char* what, Requests&& requests) {
  XErrorTrap trap(display);
  if (!requests()) return RunError{error::kDeviceError, std::string(what) + ": the X server refused the request"};
  const int error = trap.Error();
  if (error == Success) return {};
  // The zeroed buffer bounds the server's text to 256 bytes, and it stays empty if XGetErrorText
  // writes nothing.
  char text[256] = {};
  XGetErrorText(display, error, text, sizeof text);
  return RunError{error::kDeviceError, std::string(what) + ": " + text};
}

// The raw XSETTINGS property of `screen`; empty where no settings daemon runs.
std::vector<std::uint8_t> XSettingsOf(Display* display, int screen) {
  // Stays empty unless the property is read as 8-bit data of its own type.
  std::vector<std::uint8_t> settings;
  // The owner may go away between the two requests, or never have been there: no settings then,
  // never an error, since the defaults serve as well.
  const Status read = Checked(display, "Cannot read the desktop's settings", [&] {
    // The number in the name is the screen, so that each screen's daemon is asked separately.
    const std::string selection_name = "_XSETTINGS_S" + std::to_string(screen);
    // With only_if_exists set to True, XInternAtom answers None instead of creating the atom, so
    // asking never adds atoms to the server.
    const Atom selection = XInternAtom(display, selection_name.c_str(), True);
    const Atom property = XInternAtom(display, "_XSETTINGS_SETTINGS", True);
    // Returns true, not false: a desktop without a settings daemon is not a failure.
    if (selection == None || property == None) return true;
    const Window owner = XGetSelectionOwner(display, selection);
    if (owner == None) return true;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    // Settings daemons publish a few kilobytes; a megabyte is plenty and bounds what is read.
    if (XGetWindowProperty(display, owner, property, 0, 1L << 18, False, property, &type, &format, &items, &left,
                           &data) == Success &&
        type == property && format == 8 && data != nullptr) {
      // With format 8, items counts bytes; whatever lies past the limit, counted in left, is never
      // fetched.
      settings.assign(data, data + items);
    }
    // Freed even when the type or format did not match, since Xlib may still have returned data.
    if (data != nullptr) XFree(data);
    return true;
  });
  // An error caught by the trap throws away any bytes already copied, so a half-read property is
  // never parsed.
  if (!read.ok()) return {};
  return settings;
}

}  // namespace

Result<std::optional<X11Window>> X11Window::Of(SDL_Window* window) {
  const char* driver = SDL_GetCurrentVideoDriver();
  // Asking only the x11 driver keeps other video drivers from reaching the error path below.
  if (driver == nullptr || std::string(driver) != "x11") return std::optional<X11Window>();
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo fills `info` only after SDL_VERSION has set the version it was compiled
  // against.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) {
    return RunError{error::kDeviceError, std::string("Cannot reach the X11 window: ") + SDL_GetError()};
  }
  if (info.subsystem != SDL_SYSWM_X11) return std::optional<X11Window>();
  return std::optional<X11Window>(X11Window(info.info.x11.display, info.info.x11.window));
}

Status X11Window::SetIcons(std::span<const IconImage> images, int scale) {
  Display* display = AsDisplay(display_);
  // The scaled images are kept in a local variable so that they outlive the lambda that sends
  // them.
  const std::vector<IconImage> offered = IconImagesAtScale(images, scale);
  return Checked(display, "Cannot set the window's icon", [&] { return SetNetWmIcon(display, window_, offered); });
}

Status X11Window::SetClass(const char* class_name) {
  Display* display = AsDisplay(display_);
  XClassHint given = {};
  // XGetClassHint returns nonzero only when the window has a hint, and its strings are Xlib's own,
  // so they are copied before being freed.
  const bool named = XGetClassHint(display, window_, &given) != 0;
  // Falls back to `class_name` as the instance when SDL set no hint or no instance name.
  std::string instance = named && given.res_name != nullptr ? given.res_name : class_name;
  std::string name_of_class = class_name;
  if (named) {
    XFree(given.res_name);
    XFree(given.res_class);
  }
  return Checked(display, "Cannot set up the window", [&] {
    // XClassHint takes non-const char*, so it is given the buffers of the two local strings rather
    // than literals.
    XClassHint hint = {instance.data(), name_of_class.data()};
    XSetClassHint(display, window_, &hint);
    return true;
  });
}

Status X11Window::KeepContentsOnResize() {
  Display* display = AsDisplay(display_);
  return Checked(display, "Cannot set up the window", [&] {
    XSetWindowAttributes attributes = {};
    // Under the default ForgetGravity, the server would discard the contents on every resize;
    // NorthWest keeps them anchored at the top-left corner.
    attributes.bit_gravity = NorthWestGravity;
    XChangeWindowAttributes(display, window_, CWBitGravity, &attributes);
    return true;
  });
}

Status X11Window::LeavePlacementToWindowManager() {
  Display* display = AsDisplay(display_);
  // Allocated outside Checked and freed after it, so the hints are released whichever way the
  // requests went.
  XSizeHints* hints = XAllocSizeHints();
  if (hints == nullptr) return error::OutOfMemory();
  Status status = Checked(display, "Cannot set up the window", [&] {
    long supplied = 0;
    // No hints yet is as good as hints without a position.
    if (XGetWMNormalHints(display, window_, hints, &supplied) == 0) return true;
    // Only the two position flags are cleared; every size hint SDL set stays as it was.
    hints->flags &= ~(USPosition | PPosition);
    XSetWMNormalHints(display, window_, hints);
    return true;
  });
  XFree(hints);
  return status;
}

Status X11Window::SizeInWholePixels(int scale) {
  // At scale 1 every size is already whole, so the hints are left alone and the call succeeds.
  if (scale <= 1) return {};
  Display* display = AsDisplay(display_);
  XSizeHints* hints = XAllocSizeHints();
  if (hints == nullptr) return error::OutOfMemory();
  Status status = Checked(display, "Cannot set up the window", [&] {
    long supplied = 0;
    // Without existing hints, the flags are reset so that only the hints set below are sent.
    if (XGetWMNormalHints(display, window_, hints, &supplied) == 0) hints->flags = 0;
    // A window of fixed size has its minimum already, in device pixels.
    if ((hints->flags & PMinSize) == 0) {
      hints->min_width = scale;
      hints->min_height = scale;
    }
    // With base 0, a size is a multiple of the increment: at scale 2, widths of 2, 4, 6 device
    // pixels and so on.
    hints->base_width = 0;
    hints->base_height = 0;
    hints->width_inc = scale;
    hints->height_inc = scale;
    hints->flags |= PMinSize | PBaseSize | PResizeInc;
    XSetWMNormalHints(display, window_, hints);
    return true;
  });
  XFree(hints);
  return status;
}

std::vector<std::uint8_t> X11Window::DesktopSettings() const {
  Display* display = AsDisplay(display_);
  XWindowAttributes attributes;
  {
    XErrorTrap trap(display);
    // A failed XGetWindowAttributes ends in an empty result, and the trap keeps its X error from
    // reaching the program's handler.
    if (XGetWindowAttributes(display, window_, &attributes) == 0 || trap.Error() != Success) return {};
  }
  // XScreenNumberOfScreen turns the Screen* into the number that _XSETTINGS_S<n> names.
  return XSettingsOf(display, XScreenNumberOfScreen(attributes.screen));
}

std::optional<double> X11DesktopDeviceScale() {
  // Passed on as read; DesktopDeviceScale ignores it unless it is a positive number.
  const char* gdk_scale = std::getenv("GDK_SCALE");
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  // Xlib reads the resource database's property as the connection opens.
  const char* resources = XResourceManagerString(display);
  const double scale = DesktopDeviceScale(gdk_scale != nullptr ? std::optional<std::string_view>(gdk_scale) : std::nullopt,
                                          ParseXSettingsIntegers(XSettingsOf(display, DefaultScreen(display))),
                                          resources != nullptr ? resources : "");
  XCloseDisplay(display);
  return scale;
}

}  // namespace twilk
