// The program's life on Linux: on Wayland where a compositor answers, else on X11, else the one
// fatal path says that no window system was found; the Linux resources either way.
#include <array>
#include <cstdlib>
#include <string_view>

#include "platform/linux/port_choice.h"
#include "platform/linux/resources.h"
#include "platform/platform.h"
#include "platform/wayland/port.h"
#include "platform/x11/port.h"

namespace twilk {

int RunOnPlatform(const FormDescription& description, const ClickHandler& on_click) {
  const std::array<PortFactory, 2> window_systems = {
      []() -> Result<std::unique_ptr<Port>> {
        // An empty WAYLAND_DISPLAY names no compositor: how a user on a Wayland desktop asks for X11.
        const char* named = std::getenv("WAYLAND_DISPLAY");
        if (named != nullptr && std::string_view(named).empty()) {
          return RunError{error::kDeviceError, "Wayland: WAYLAND_DISPLAY is empty"};
        }
        // A compositor's socket is found in XDG_RUNTIME_DIR unless it is handed over or named by
        // its whole path; without it libwayland would only print its complaint on stderr.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const bool handed_over = std::getenv("WAYLAND_SOCKET") != nullptr;
        const bool whole_path = named != nullptr && named[0] == '/';
        if (!handed_over && !whole_path && (runtime == nullptr || runtime[0] == '\0')) {
          return RunError{error::kDeviceError, "Wayland: XDG_RUNTIME_DIR is not set"};
        }
        auto port = WaylandPort::Connect();
        if (!port.ok()) return port.error();
        return std::unique_ptr<Port>(std::move(port.value()));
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
