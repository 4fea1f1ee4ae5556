// EventTranslator: turns SDL's events for the window (and the X events SDL passes through) into the
// forms loop's raw inputs.
#pragma once

#include <SDL.h>

#include <deque>
#include <memory>
#include <optional>

#include "forms/port.h"
#include "platform/sdl/x11/window.h"

namespace twilk {

// Where the window's presses, exposures and sizes are read from: the one part of the translation
// that depends on the window system.
class WindowInputReader {
 public:
  virtual ~WindowInputReader() = default;
  // Appends the press, exposure or size `event` tells of, if any, to `inputs`. No size is passed
  // on while the window is `minimised`: its size comes back with the restore.
  virtual void Read(const SDL_Event& event, bool minimised, std::deque<RawInput>& inputs) = 0;
  // The window's size as of the event being translated.
  virtual SizeInput WindowSize() const = 0;
};

class EventTranslator {
 public:
  // With an X11 window, buttons, exposures and sizes are read from the X events, which keep when
  // the user pressed, what was exposed and every size in order with the rest; otherwise from
  // SDL's own events.
  EventTranslator(SDL_Window* window, std::optional<X11Window> x11);

  // Appends what `event` means to the loop, if anything, to `inputs`.
  void Translate(const SDL_Event& event, std::deque<RawInput>& inputs);
  // The desktop's double-click time and distance where it publishes them, else the defaults.
  DoubleClickLimits double_click_limits() const { return double_click_limits_; }

 private:
  void OnWindowEvent(const SDL_WindowEvent& event, std::deque<RawInput>& inputs);

  Uint32 window_id_;
  DoubleClickLimits double_click_limits_;
  std::unique_ptr<WindowInputReader> reader_;
  bool minimised_ = false;
};

}  // namespace twilk
