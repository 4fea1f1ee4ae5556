#include "support/x_round_trip.h"

#include <SDL.h>

#include "platform/sdl/x11/xlib.h"

namespace twilk::bench {

XConnection::XConnection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    display_ = info.info.x11.display;
  }
}

void XConnection::RoundTrip() { XSync(static_cast<Display*>(display_), False); }

}  // namespace twilk::bench
