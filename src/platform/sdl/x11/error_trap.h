// X errors caught where the requests that caused them were made. Xlib reports an error later, and
// through one handler for the whole process, whose default reports it and ends the program.
#pragma once

#include <memory>

// Xlib's display, declared as Xlib.h declares it, so that this header does not bring in Xlib.
typedef struct _XDisplay Display;

namespace twilk {

// One trap's display, the errors it noted and the handler it stands in for, in Xlib's own types
// (error_trap.cpp).
struct XErrorScope;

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
  std::unique_ptr<XErrorScope> scope_;
};

}  // namespace twilk
