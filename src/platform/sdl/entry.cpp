// The program's life on SDL: the forms loop on this port, with the error box of fatal_box.h.
#include <SDL.h>

#include "platform/linux/resources.h"
#include "platform/platform.h"
#include "platform/sdl/fatal_box.h"
#include "platform/sdl/port.h"

namespace twilk {

int RunOnPlatform(const FormDescription& description, const ClickHandler& on_click) {
  int status = 1;
  {
    MessageBoxReporter reporter;
    LinuxResources resources;
    SdlPort port(reporter);
    status = RunForm(description, resources, port, on_click);
  }
  SDL_Quit();
  return status;
}

}  // namespace twilk
