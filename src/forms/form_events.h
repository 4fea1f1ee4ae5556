// The few events the forms layer hands on: everything the window system says is turned into one
// of these at the boundary, or dropped.
#pragma once

#include <variant>

#include "surface/pixel_buffer.h"

namespace twilk {

// The primary button was pressed and released on the client area, and the press was not the
// second of a double-click.
struct ClickEvent {
  friend bool operator==(const ClickEvent&, const ClickEvent&) = default;
};
// This part of the client area (already clipped to it) must show the background and picture again.
struct RepaintEvent {
  Rect area;
  friend bool operator==(const RepaintEvent&, const RepaintEvent&) = default;
};
// The client area is now this size; 0 x 0 while minimised.
struct ResizeEvent {
  int width = 0;
  int height = 0;
  friend bool operator==(const ResizeEvent&, const ResizeEvent&) = default;
};
// The user asked for the window to close.
struct CloseEvent {
  friend bool operator==(const CloseEvent&, const CloseEvent&) = default;
};

using FormEvent = std::variant<ClickEvent, RepaintEvent, ResizeEvent, CloseEvent>;

}  // namespace twilk
