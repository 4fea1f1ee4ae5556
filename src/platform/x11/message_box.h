// A message box drawn with Xlib alone: one OK button, the text in the core font every X server
// has built in. Toolkit boxes need a helper program or fonts a fresh machine may lack; this one
// shows wherever the program's window could have.
#pragma once

#include <span>
#include <string_view>

#include "forms/ico_decoder.h"

namespace twilk {

struct X11MessageBox {
  std::string_view title;    // UTF-8
  std::string_view message;  // UTF-8, lines separated by '\n'
  std::string_view window_class;
  unsigned long transient_for = 0;  // the X window the box belongs to, or 0
  std::span<const IconImage> icon;  // the program's, as its window has it; none when empty
};

enum class X11BoxOutcome {
  Dismissed,    // shown, and closed by OK, Return, Escape or the window manager
  Unavailable,  // no X display could be opened, or it would not take the box: nothing was shown
};

// Shows the box on a connection of its own to the display DISPLAY names, so that it needs neither
// the program's window nor SDL, and returns once it is dismissed.
X11BoxOutcome ShowX11MessageBox(const X11MessageBox& box);

}  // namespace twilk
