// EventTranslator: turns SDL's events for the window (and the X events SDL passes through) into the
// forms loop's raw inputs.
#pragma once

#include <SDL.h>

#include <deque>
#include <optional>

#include "forms/port.h"
#include "platform/sdl/x11/window.h"

namespace twilk {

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
  void Size(const SizeInput& input, std::deque<RawInput>& inputs);
  void OnWindowEvent(const SDL_WindowEvent& event, std::deque<RawInput>& inputs);
  // The window's size as of the event being translated.
  SizeInput WindowSize() const;

  SDL_Window* window_;
  Uint32 window_id_;
  std::optional<X11Window> x11_;
  DoubleClickLimits double_click_limits_;
  // With X11, the size the X events have reached (SDL's own is already that of the latest one).
  SizeInput size_;
  bool minimised_ = false;
};

}  // namespace twilk
