// The window's X11 side: the icons, class and placement SDL cannot set, and the desktop's
// settings. (The X events SDL passes through are read by X11InputReader.) Xlib stays out of this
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

class X11Window {
 public:
  // Nothing when the window is not on X11 (another video driver).
  static Result<std::optional<X11Window>> Of(SDL_Window* window);

  // The X window's id.
  unsigned long id() const { return window_; }

  // Gives the window manager every image, where SDL would give it only one.
  Status SetIcons(std::span<const IconImage> images);
  // Gives the window the class `class_name`, keeping the instance name SDL gave it.
  Status SetClass(const char* class_name);
  // Keeps the shown pixels when the window changes size, so that only new parts are exposed.
  Status KeepContentsOnResize();
  // Takes back the position SDL asks for, so that the window manager places the window as it
  // places any other.
  Status LeavePlacementToWindowManager();
  // The raw XSETTINGS property of the window's screen; empty where no settings daemon runs.
  std::vector<std::uint8_t> DesktopSettings() const;

 private:
  X11Window(void* display, unsigned long window) : display_(display), window_(window) {}

  void* display_;  // Display*
  unsigned long window_;
};

}  // namespace twilk
