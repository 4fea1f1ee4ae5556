// EventTranslator: turns SDL's events for the window (and the X events SDL passes through) into
// the forms layer's own events.
#pragma once

#include <SDL.h>

#include <optional>

#include "forms/click_tracker.h"
#include "forms/form_events.h"
#include "forms/x11_window.h"

namespace twilk {

class EventTranslator {
 public:
  // With an X11 window, buttons, exposures and sizes are read from the X events, which keep when
  // the user pressed, what was exposed and every size in order with the rest; otherwise from
  // SDL's own events. There the desktop's double-click limits are used too, where it has any.
  EventTranslator(SDL_Window* window, std::optional<X11Window> x11);

  // `client` is the client area as the core has it now: a repaint is clipped to it.
  std::optional<FormEvent> Translate(const SDL_Event& event, const Rect& client);

 private:
  std::optional<FormEvent> Pointer(const PointerInput& input);
  std::optional<FormEvent> Size(const SizeInput& input);
  std::optional<FormEvent> OnWindowEvent(const SDL_WindowEvent& event, const Rect& client);
  // The window's size as of the event being translated, minimised or not.
  SizeInput WindowSize() const;

  SDL_Window* window_;
  Uint32 window_id_;
  std::optional<X11Window> x11_;
  ClickTracker clicks_;
  // With X11, the size the X events have reached; SDL's own is already that of the latest one.
  SizeInput x11_size_;
  bool minimised_ = false;
};

}  // namespace twilk
