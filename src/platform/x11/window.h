// The program's X window, built from its description: what the window manager is told of it.
#pragma once

#include <span>

#include "forms/form_description.h"
#include "forms/ico_decoder.h"
#include "forms/port.h"
#include "platform/x11/xlib.h"

namespace twilk {

struct X11WindowParts {
  Window window = 0;
  Colormap colormap = 0;  // made for the window's visual where it is not the screen's own, else 0
  Visual* visual = nullptr;
  int depth = 0;
  SizeInput size;  // the client area asked for, device pixels
};

// Creates the window, unmapped: the title as _NET_WM_NAME and WM_NAME, every icon image (and each
// enlarged `scale` times) as _NET_WM_ICON, WM_CLASS, WM_PROTOCOLS (WM_DELETE_WINDOW, _NET_WM_PING),
// _NET_WM_PID and WM_CLIENT_MACHINE, size hints in steps of `scale`, the border and the initial
// state; no position, so the window manager places it. Neither the compositor nor the screen
// saver is asked to stand aside.
Result<X11WindowParts> CreateX11Window(Display* display, const FormDescription& description, int scale,
                                       std::span<const IconImage> icon);

// The error of a refused request, as the loop shows it.
RunError XRequestError(Display* display, const char* what, int code);

}  // namespace twilk
