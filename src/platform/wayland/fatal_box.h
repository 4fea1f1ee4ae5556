// The fatal-error box on Wayland: a toplevel of its own over the window (where it is open), the
// message in the built-in bitmap font and an OK button; OK, Enter, Escape or closing it dismiss it.
#pragma once

#include <string_view>

#include "platform/wayland/display.h"
#include "platform/wayland/toplevel.h"

namespace twilk {

// Returns once the box was dismissed, or at once where it cannot be shown.
void ShowFatalBox(WaylandDisplay& display, const WaylandToplevel* parent, double scale, std::string_view title,
                  std::string_view message);

}  // namespace twilk
