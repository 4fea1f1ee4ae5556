// The Wayland port from its module (src/platform/wayland/module.h), loaded the first time it is
// asked for and kept for the rest of the process: the port's code lives in it.
#pragma once

#include <memory>
#include <string>

#include "forms/port.h"

namespace twilk {

// Where the module is installed: TWILK_WAYLAND_MODULE from the folder of the running program.
Result<std::string> WaylandModulePath();

// The port from the module at `path` on the compositor that answers, or why there is none:
// the module cannot be loaded, or no compositor answers.
Result<std::unique_ptr<Port>> ConnectWaylandModule(const std::string& path);

}  // namespace twilk
