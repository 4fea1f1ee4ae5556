// The icon the program's windows carry on X11, the main window and the error box alike.
#pragma once

#include <span>
#include <vector>

#include "forms/ico_decoder.h"

// Xlib's display, declared as Xlib.h declares it, so that this header does not bring in Xlib.
typedef struct _XDisplay Display;

namespace twilk {

// An X window's id: Xlib's Window, which is an unsigned long (checked in icon.cpp).
using XWindowId = unsigned long;

// The images to offer at `scale` device pixels per pixel: the icon's own, and each enlarged to
// `scale` times its size (every pixel a block) where the icon has no image of that size, so that a
// task bar that doubles its icons has them crisp.
std::vector<IconImage> IconImagesAtScale(std::span<const IconImage> images, int scale);

// Gives `window` every image in _NET_WM_ICON, from which window managers and task bars pick the
// size they show. False when the X server would not name the property.
bool SetNetWmIcon(Display* display, XWindowId window, std::span<const IconImage> images);

}  // namespace twilk
