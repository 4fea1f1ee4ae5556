// The Wayland module's entry: WaylandPort::Connect behind the one name the Linux entry looks up.
#include "platform/wayland/module.h"

#include "platform/wayland/port.h"

extern "C" void twilk_connect_wayland_port(twilk::Result<std::unique_ptr<twilk::Port>>* connected) {
  auto port = twilk::WaylandPort::Connect();
  if (port.ok()) {
    *connected = std::unique_ptr<twilk::Port>(std::move(port.value()));
  } else {
    *connected = port.error();
  }
}
