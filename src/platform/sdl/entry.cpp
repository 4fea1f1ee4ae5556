// The program's life on SDL: the forms loop on this port, with the error box of fatal_error.h.
#include <SDL.h>

#include "platform/platform.h"
#include "platform/sdl/fatal_error.h"
#include "platform/sdl/resources.h"
#include "platform/sdl/sdl_port.h"

namespace twilk {

int RunOnPlatform(const FormDescription& description, const ClickHandler& on_click) {
  int status = 1;
  {
    MessageBoxReporter reporter(description.icon);
    SdlResources resources;
    SdlPort port(reporter);
    status = RunForm(description, resources, port, on_click);
  }
  SDL_Quit();
  return status;
}

}  // namespace twilk
