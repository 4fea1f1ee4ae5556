// twilk-wayland's entry: the program on the compositor that answers, with this build's resources,
// until the Linux entry chooses between Wayland and X11 itself.
#include <array>

#include "platform/platform.h"
#include "platform/wayland/chooser.h"
#include "platform/wayland/port.h"

namespace twilk {

int RunOnPlatform(const FormDescription& description, const ClickHandler& on_click) {
  const std::array<PortFactory, 1> window_systems = {
      [] () -> Result<std::unique_ptr<Port>> {
        auto port = WaylandPort::Connect();
        if (!port.ok()) return port.error();
        return std::unique_ptr<Port>(std::move(port.value()));
      }};
  std::unique_ptr<Port> port = ChooseLinuxPort(window_systems);
  std::unique_ptr<Resources> resources = OpenResources();
  return RunForm(description, *resources, *port, on_click);
}

}  // namespace twilk
