// The traps that stand in for the process's X error handler around requests that may fail.
#include "platform/x11/error_trap.h"

namespace twilk {
namespace {

XErrorTrap* innermost_trap = nullptr;
}  // namespace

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
