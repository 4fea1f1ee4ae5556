// Which window system the program runs on under Linux: the first that answers of those tried in
// order (Wayland where a compositor connects, then X11), else a port that says no window system
// was found when the window is opened, so that the message takes the one fatal path.
#pragma once

#include <functional>
#include <memory>
#include <span>

#include "forms/port.h"

namespace twilk {

// Connects to one window system, at once, or says why it cannot.
using PortFactory = std::function<Result<std::unique_ptr<Port>>()>;

std::unique_ptr<Port> ChooseLinuxPort(std::span<const PortFactory> in_order);

}  // namespace twilk
