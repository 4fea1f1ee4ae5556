// The X connection behind the port's window, kept apart from the program's headers (Xlib defines
// Status as a macro).
#pragma once

typedef struct _XDisplay Display;

namespace twilk::bench {

class XConnection {
 public:
  explicit XConnection(Display* display) : display_(display) {}
  bool ok() const { return display_ != nullptr; }
  // Sends a request that the server answers, and waits for the answer.
  void RoundTrip();

 private:
  Display* display_ = nullptr;
};

}  // namespace twilk::bench
