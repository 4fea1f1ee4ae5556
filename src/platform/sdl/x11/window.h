// The window's X11 side: the icons, class, placement and size hints SDL cannot set, and the
// desktop's settings and scale. (The X events SDL passes through are read by X11InputReader.) Xlib stays out of this
// header, which the rest of the port includes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "forms/ico_decoder.h"
#include "surface/status.h"

struct SDL_Window;

namespace twilk {

// Installs, before the display is opened, the X error handler the program keeps: it lets pass the
// one error a closing window can leave behind (SDL's wake-up message reaching the window after it
// was destroyed) and hands every other error to Xlib's own handler, which reports it and exits.
void TolerateWakeUpsAfterClose();

// The device pixels per pixel the desktop on the display DISPLAY names asks of its windows
// (DesktopDeviceScale in settings.h: GDK_SCALE, the XSETTINGS of the default screen, the resource
// database), read before any window exists, on a connection of its own. Nothing where no X display
// opens.
std::optional<double> X11DesktopDeviceScale();

class X11Window {
 public:
  // Nothing when the window is not on X11 (another video driver).
  static Result<std::optional<X11Window>> Of(SDL_Window* window);

  // The X window's id.
  unsigned long id() const { return window_; }

  // Gives the window manager every image, where SDL would give it only one; at `scale` device
  // pixels per pixel, each enlarged too (IconImagesAtScale).
  Status SetIcons(std::span<const IconImage> images, int scale);
  // Gives the window the class `class_name`, keeping the instance name SDL gave it.
  Status SetClass(const char* class_name);
  // Keeps the shown pixels when the window changes size, so that only new parts are exposed.
  Status KeepContentsOnResize();
  // Takes back the position SDL asks for, so that the window manager places the window as it
  // places any other.
  Status LeavePlacementToWindowManager();
  // Above scale 1, asks the window manager for sizes in whole pixels of `scale` device pixels each
  // (steps of `scale`, at least one pixel); a size in between would show a rim of part of a pixel.
  Status SizeInWholePixels(int scale);
  // The raw XSETTINGS property of the window's screen; empty where no settings daemon runs.
  std::vector<std::uint8_t> DesktopSettings() const;

 private:
  X11Window(void* display, unsigned long window) : display_(display), window_(window) {}

  void* display_;  // Display*
  unsigned long window_;
};

}  // namespace twilk
