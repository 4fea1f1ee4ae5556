// The process's X error handlers: the program-wide one, and the traps that stand in for it.
#include "platform/sdl/x11/error_trap.h"

#include "platform/sdl/x11/window.h"
#include "platform/sdl/x11/xlib.h"

namespace twilk {

struct XErrorScope {
  Display* display;
  XErrorHandler previous;
  XErrorScope* outer;
  int error = Success;
};

namespace {

XErrorScope* innermost_trap = nullptr;
XErrorHandler xlib_handler = nullptr;

int ToleratingWakeUps(Display* display, XErrorEvent* event) {
  // SDL sends its wake-up on a connection of its own, which can reach the server after the
  // window it names was destroyed on the main one: harmless once the window is closing.
  if (event->error_code == BadWindow && event->request_code == X_SendEvent) return 0;
  return xlib_handler != nullptr ? xlib_handler(display, event) : 0;
}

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

void TolerateWakeUpsAfterClose() {
  const XErrorHandler previous = XSetErrorHandler(ToleratingWakeUps);
  if (previous != ToleratingWakeUps) xlib_handler = previous;
}

XErrorTrap::XErrorTrap(Display* display) {
  XSync(display, False);  // errors of earlier requests are not the scope's
  scope_ = std::make_unique<XErrorScope>(XErrorScope{display, XSetErrorHandler(NoteInTrap), innermost_trap});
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
