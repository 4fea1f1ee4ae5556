// Creating the window and telling the window manager what it is.
#include "platform/x11/window.h"

#include <errno.h>  // program_invocation_short_name
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/x11/error_trap.h"
#include "platform/x11/icon.h"
#include "platform/x11/presenter.h"
#include "platform/x11/window_class.h"

namespace twilk {
namespace {

// Replaces the property called `name` with the text as 8-bit items, `text.size()` of them, with no
// terminating zero, and creates the atom if the server does not have it yet.
void SetText(Display* display, Window window, const char* name, Atom type, std::string_view text) {
  XChangeProperty(display, window, XInternAtom(display, name, False), type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

// Returns true when every byte is below 0x80, so the empty title counts as ASCII.
bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The EWMH names always carry the UTF-8 bytes; the ICCCM names carry the same bytes and differ
// only in type. For example, a title with é (bytes 0xC3 0xA9) fails IsAscii, so WM_NAME is typed
// UTF8_STRING rather than STRING.
void SetTitle(Display* display, Window window, std::string_view title) {
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  SetText(display, window, "_NET_WM_NAME", utf8, title);
  SetText(display, window, "_NET_WM_ICON_NAME", utf8, title);
  // The old properties are Latin-1; window managers that read only them take UTF8_STRING too.
  const Atom old_type = IsAscii(title) ? XA_STRING : utf8;
  XChangeProperty(display, window, XA_WM_NAME, old_type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  XChangeProperty(display, window, XA_WM_ICON_NAME, old_type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
}

// So that the window manager can tell whose window it is, and end it when it stops answering.
void SetOwner(Display* display, Window window) {
  // Held in an unsigned long because Xlib reads format-32 property data as an array of longs,
  // whatever the width of long.
  const unsigned long pid = static_cast<unsigned long>(getpid());
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  // The buffer is one byte longer than HOST_NAME_MAX and zeroed, and only size - 1 bytes are
  // offered, so even a truncated name ends in a zero that string_view can find. If gethostname
  // fails, WM_CLIENT_MACHINE is left unset.
  char host[HOST_NAME_MAX + 1] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    XChangeProperty(display, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(host), static_cast<int>(std::string_view(host).size()));
  }
}

// Returns false only when Xlib cannot allocate the hint structures; CreateX11Window reports that
// as out of memory.
bool SetHints(Display* display, Window window, const FormDescription& description, int scale, SizeInput size) {
  XSizeHints* size_hints = XAllocSizeHints();
  XWMHints* wm_hints = XAllocWMHints();
  if (size_hints == nullptr || wm_hints == nullptr) {
    if (size_hints != nullptr) XFree(size_hints);
    if (wm_hints != nullptr) XFree(wm_hints);
    return false;
  }
  // No position: the window manager places the window as it places any other.
  size_hints->flags = PSize;
  size_hints->width = size.width;
  size_hints->height = size.height;
  if (description.border_style == BorderStyle::Sizable) {
    // Above scale 1, sizes in whole pixels of `scale` device pixels each; a size in between would
    // show a rim of part of a pixel.
    if (scale > 1) {
      size_hints->flags |= PMinSize | PBaseSize | PResizeInc;
      // With scale 2, for example, the minimum is 2 x 2, the base 0 and the step 2, so the window
      // manager offers widths of 2, 4, 6 and so on.
      size_hints->min_width = size_hints->min_height = scale;
      size_hints->base_width = size_hints->base_height = 0;
      size_hints->width_inc = size_hints->height_inc = scale;
    }
  } else {
    // Equal minimum and maximum pin the window to its requested size, e.g. 640 x 480, so the
    // window manager cannot resize it.
    size_hints->flags |= PMinSize | PMaxSize;
    size_hints->min_width = size_hints->max_width = size.width;
    size_hints->min_height = size_hints->max_height = size.height;
  }
  XSetWMNormalHints(display, window, size_hints);
  // The initial state takes effect when the window is first mapped, so a minimised form starts
  // iconic.
  wm_hints->flags = InputHint | StateHint;
  wm_hints->input = True;
  wm_hints->initial_state = description.window_state == WindowState::Minimised ? IconicState : NormalState;
  XSetWMHints(display, window, wm_hints);
  XFree(size_hints);
  XFree(wm_hints);
  return true;
}

// The instance is the invoked program's short name and the class is the build's id. Both are
// copied into strings because XClassHint holds non-const char pointers.
void SetClass(Display* display, Window window) {
  std::string instance(program_invocation_short_name);
  std::string class_name(kWindowClass);
  XClassHint hint = {instance.data(), class_name.data()};
  XSetClassHint(display, window, &hint);
}

// With both protocols announced, the window manager sends a close as a client message instead of
// killing the client, and it pings the client to check that it still answers.
void SetProtocols(Display* display, Window window) {
  Atom protocols[] = {XInternAtom(display, "WM_DELETE_WINDOW", False), XInternAtom(display, "_NET_WM_PING", False)};
  XSetWMProtocols(display, window, protocols, 2);
}

// Written before the window is mapped, so the window manager maps it maximised on both axes.
void SetMaximised(Display* display, Window window) {
  const Atom states[] = {XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                         XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False)};
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states), 2);
}

}  // namespace

// The error text is cut to the 255 characters the buffer holds.
RunError XRequestError(Display* display, const char* what, int code) {
  char text[256] = {};
  XGetErrorText(display, code, text, sizeof text);
  return {error::kDeviceError, std::string(what) + ": " + text};
}

Result<X11WindowParts> CreateX11Window(Display* display, const FormDescription& description, int scale,
                                       std::span<const IconImage> icon) {
  const int screen = DefaultScreen(display);
  const PresentableVisual visual = FindPresentableVisual(display, screen);
  if (visual.visual == nullptr) {
    return RunError{error::kDeviceError,
                    "Cannot create the window: the display has no 24-bit TrueColor visual with 32-bit pixels"};
  }
  X11WindowParts parts;
  parts.visual = visual.visual;
  parts.depth = visual.depth;
  // With a client width of 400 and scale 2, the window is 800 device pixels wide. 65535 is the
  // largest width or height the protocol's 16-bit fields can carry.
  parts.size = {description.ClientWidthPixels() * scale, description.ClientHeightPixels() * scale};
  if (parts.size.width <= 0 || parts.size.height <= 0 || parts.size.width > 65535 || parts.size.height > 65535) {
    return RunError{error::kDeviceError, "Cannot create the window: its size is out of the X server's range"};
  }
  const std::vector<IconImage> icons = IconImagesAtScale(icon, scale);

  // The trap covers every request from here on, so errors raised asynchronously by the create and
  // property requests are collected by the two Error calls.
  XErrorTrap trap(display);
  const Window root = RootWindow(display, screen);
  XSetWindowAttributes attributes = {};
  unsigned long mask = CWBackPixmap | CWBitGravity | CWBorderPixel | CWEventMask;
  // Nothing is painted by the server before the picture: no background, and on a resize the
  // pixels shown stay where they are, so that only new parts are exposed.
  attributes.background_pixmap = None;
  attributes.bit_gravity = NorthWestGravity;
  attributes.border_pixel = 0;
  attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask |
                          KeyReleaseMask | FocusChangeMask | LeaveWindowMask | PropertyChangeMask;
  // A window whose visual is not its parent's needs a colormap of that visual, otherwise the
  // create fails with BadMatch. The explicit border pixel avoids the same failure that an
  // inherited border pixmap would cause.
  if (visual.visual != DefaultVisual(display, screen)) {
    parts.colormap = XCreateColormap(display, root, visual.visual, AllocNone);
    attributes.colormap = parts.colormap;
    mask |= CWColormap;
  }
  parts.window = XCreateWindow(display, root, 0, 0, static_cast<unsigned>(parts.size.width),
                               static_cast<unsigned>(parts.size.height), 0, visual.depth, InputOutput, visual.visual,
                               mask, &attributes);
  // A window id of 0 without any X error is reported as BadAlloc.
  if (int code = trap.Error(); parts.window == 0 || code != Success) {
    if (parts.colormap != 0) XFreeColormap(display, parts.colormap);
    return XRequestError(display, "Cannot create the window", code == Success ? BadAlloc : code);
  }
  SetTitle(display, parts.window, description.title);
  SetOwner(display, parts.window);
  SetClass(display, parts.window);
  SetProtocols(display, parts.window);
  const bool hinted = SetHints(display, parts.window, description, scale, parts.size);
  if (description.window_state == WindowState::Maximised) SetMaximised(display, parts.window);
  const bool iconed = SetNetWmIcon(display, parts.window, icons);
  // A failure in any of the setup steps destroys the window and its colormap. A failed icon with
  // no X error is reported as BadAtom.
  const int code = trap.Error();
  if (!hinted || !iconed || code != Success) {
    XDestroyWindow(display, parts.window);
    if (parts.colormap != 0) XFreeColormap(display, parts.colormap);
    if (!hinted) return error::OutOfMemory();
    return XRequestError(display, "Cannot set up the window", code == Success ? BadAtom : code);
  }
  return parts;
}

}  // namespace twilk
