// The process's X error handlers: the program-wide one, and the traps that stand in for it.
#include "platform/sdl/x11/error_trap.h"

#include "platform/sdl/x11/window.h"

namespace twilk {
namespace {

XErrorTrap* innermost_trap = nullptr;
XErrorHandler xlib_handler = nullptr;

int ToleratingWakeUps(Display* display, XErrorEvent* event) {
  // SDL sends its wake-up on a connection of its own, which can reach the server after the
  // window it names was destroyed on the main one: harmless once the window is closing.
  if (event->error_code == BadWindow && event->request_code == X_SendEvent) return 0;
  return xlib_handler != nullptr ? xlib_handler(display, event) : 0;
}

}  // namespace

void TolerateWakeUpsAfterClose() {
  const XErrorHandler previous = XSetErrorHandler(ToleratingWakeUps);
  if (previous != ToleratingWakeUps) xlib_handler = previous;
}

XErrorTrap::XErrorTrap(Display* display) : display_(display) {
  XSync(display_, False);  // errors of earlier requests are not the scope's
  previous_ = XSetErrorHandler(Note);
  outer_ = innermost_trap;
  innermost_trap = this;
}

XErrorTrap::~XErrorTrap() {
  XSync(display_, False);
  innermost_trap = outer_;
  XSetErrorHandler(previous_);
}

int XErrorTrap::Error() {
  XSync(display_, False);
  return error_;
}

int XErrorTrap::Note(Display* display, XErrorEvent* event) {
  for (XErrorTrap* trap = innermost_trap; trap != nullptr; trap = trap->outer_) {
    if (trap->display_ == display) {
      trap->error_ = event->error_code;
      return 0;
    }
    // The outermost trap holds the handler that was there before any of them.
    if (trap->previous_ != Note) return trap->previous_ != nullptr ? trap->previous_(display, event) : 0;
  }
  return 0;
}

}  // namespace twilk
