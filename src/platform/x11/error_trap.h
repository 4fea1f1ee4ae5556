// X errors caught where the requests that caused them were made. Xlib reports an error later, and
// through one handler for the whole process, whose default reports it and ends the program.
#pragma once

#include "platform/x11/xlib.h"

namespace twilk {

// For as long as it lives, notes the errors of one display's requests instead of letting them end
// the program; the errors of other connections go to the handler that was there before. Requests
// made before the trap are synchronised first, so that their errors are not taken for the
// scope's, and its own at the end, so that none comes in after the handler is gone. Traps nest.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // The code of the latest error of the requests made so far in the scope, or Success. Waits for
  // the server to have answered them all.
  int Error();

 private:
  static int Note(Display* display, XErrorEvent* event);

  Display* display_;
  XErrorHandler previous_;
  XErrorTrap* outer_;
  int error_ = Success;
};

}  // namespace twilk
