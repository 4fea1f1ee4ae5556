// The traps that stand in for the process's X error handler around requests that may fail.
#include "platform/x11/error_trap.h"

#include "platform/x11/xlib.h"

namespace twilk {

struct XErrorScope {
  Display* display;
  XErrorHandler previous;
  XErrorScope* outer;
  int error = Success;
};

namespace {

XErrorScope* innermost_trap = nullptr;

int NoteInTrap(Display* display, XErrorEvent* event) {
  for (XErrorScope* trap = innermost_trap; trap != nullptr; trap = trap->outer) {
    if (trap->display == display) {
      trap->error = event->error_code;
      return 0;
    }
    // The outermost trap holds the handler that was there before any of them.
    if (trap->previous != NoteInTrap) return trap->previous != nullptr ? trap->previous(display, event) : 0;
  }
  return 0;
}

}  // namespace

XErrorTrap::XErrorTrap(Display* display) : scope_(new XErrorScope{display, nullptr, innermost_trap}) {
  XSync(display, False);  // errors of earlier requests are not the scope's
  scope_->previous = XSetErrorHandler(NoteInTrap);
  innermost_trap = scope_.get();
}

XErrorTrap::~XErrorTrap() {
  XSync(scope_->display, False);
  innermost_trap = scope_->outer;
  XSetErrorHandler(scope_->previous);
}

int XErrorTrap::Error() {
  XSync(scope_->display, False);
  return scope_->error;
}

}  // namespace twilk
