// The X connection behind an SDL window, kept apart from the program's headers (Xlib defines
// Status as a macro).
#pragma once

struct SDL_Window;

namespace twilk::bench {

class XConnection {
 public:
  explicit XConnection(SDL_Window* window);
  bool ok() const { return display_ != nullptr; }
  // Sends a request that the server answers, and waits for the answer.
  void RoundTrip();

 private:
  void* display_ = nullptr;  // Display*
};

}  // namespace twilk::bench
