// The program's life on Linux: on Wayland where a compositor answers (its port loaded from its
// module only then), else on X11, else the one fatal path says that no window system was found;
// the Linux resources either way.
#include <array>

#include "platform/linux/port_choice.h"
#include "platform/linux/resources.h"
#include "platform/linux/wayland_module.h"
#include "platform/platform.h"
#include "platform/x11/port.h"

namespace twilk {

int RunOnPlatform(const FormDescription& description, const ClickHandler& on_click) {
  const std::array<PortFactory, 2> window_systems = {
      []() -> Result<std::unique_ptr<Port>> {
        if (Status there = CompositorSocketIsThere(WaylandEnvironment::OfProcess()); !there.ok()) return there.error();
        auto module = WaylandModulePath();
        if (!module.ok()) return module.error();
        return ConnectWaylandModule(module.value());
      },
      []() -> Result<std::unique_ptr<Port>> {
        auto port = std::make_unique<X11Port>();
        if (Status connected = port->Connect(); !connected.ok()) return connected.error();
        return std::unique_ptr<Port>(std::move(port));
      }};
  LinuxResources resources;
  std::unique_ptr<Port> port = ChooseLinuxPort(window_systems);
  return RunForm(description, resources, *port, on_click);
}

}  // namespace twilk
