// The program's life on X11: the forms loop on this port, with the resources library's picture,
// text face and clock.
#include "platform/platform.h"
#include "platform/x11/port.h"

namespace twilk {

int RunOnPlatform(const FormDescription& description, const ClickHandler& on_click) {
  const std::unique_ptr<Resources> resources = OpenResources();
  X11Port port;
  return RunForm(description, *resources, port, on_click);
}

}  // namespace twilk
