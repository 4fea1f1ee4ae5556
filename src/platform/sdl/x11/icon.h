// The icon the program's windows carry on X11, the main window and the error box alike.
#pragma once

#include <span>

#include "forms/ico_decoder.h"
#include "platform/sdl/x11/xlib.h"

namespace twilk {

// Gives `window` every image in _NET_WM_ICON, from which window managers and task bars pick the
// size they show. False when the X server would not name the property.
bool SetNetWmIcon(Display* display, Window window, std::span<const IconImage> images);

}  // namespace twilk
