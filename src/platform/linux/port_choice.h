// Which window system the program runs on under Linux: the first that answers of those tried in
// order (Wayland where a compositor connects, then X11), else a port that says no window system
// was found when the window is opened, so that the message takes the one fatal path.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "forms/port.h"

namespace twilk {

// Connects to one window system, at once, or says why it cannot.
using PortFactory = std::function<Result<std::unique_ptr<Port>>()>;

std::unique_ptr<Port> ChooseLinuxPort(std::span<const PortFactory> in_order);

// What names a Wayland compositor in the environment (null where unset).
struct WaylandEnvironment {
  const char* display = nullptr;      // WAYLAND_DISPLAY
  const char* socket = nullptr;       // WAYLAND_SOCKET
  const char* runtime_dir = nullptr;  // XDG_RUNTIME_DIR
  static WaylandEnvironment OfProcess();
};

// Whether Wayland is worth trying, found as libwayland-client finds the compositor but without
// loading it: a socket handed over (WAYLAND_SOCKET), else the socket WAYLAND_DISPLAY names by its
// whole path or in XDG_RUNTIME_DIR ("wayland-0" where unset), which must be there. An empty
// WAYLAND_DISPLAY names no compositor: how a user on a Wayland desktop asks for X11.
Status CompositorSocketIsThere(const WaylandEnvironment& environment);

}  // namespace twilk
