// From SDL and X events to the forms layer's events.
#include "forms/event_translator.h"

namespace twilk {

EventTranslator::EventTranslator(SDL_Window* window, std::optional<X11Window> x11)
    : window_(window), window_id_(SDL_GetWindowID(window)), x11_(std::move(x11)) {}

std::optional<FormEvent> EventTranslator::Translate(const SDL_Event& event, const Rect& client) {
  switch (event.type) {
    case SDL_SYSWMEVENT: {
      if (!x11_ || event.syswm.msg == nullptr) return std::nullopt;
      const std::optional<X11Input> input = x11_->Read(*event.syswm.msg);
      if (!input) return std::nullopt;
      if (const auto* pointer = std::get_if<PointerInput>(&*input)) return Pointer(*pointer);
      const Rect area = std::get<ExposeInput>(*input).area.Intersect(client);
      if (area.IsEmpty()) return std::nullopt;
      return RepaintEvent{area};
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL stamps these when it reads them, not when the user pressed: X's own are better.
      if (x11_ || event.button.windowID != window_id_) return std::nullopt;
      const PointerButton button = event.button.button == SDL_BUTTON_LEFT ? PointerButton::Primary : PointerButton::Other;
      return Pointer({event.type == SDL_MOUSEBUTTONDOWN, button, event.button.timestamp, event.button.x, event.button.y});
    }
    case SDL_WINDOWEVENT:
      if (event.window.windowID != window_id_) return std::nullopt;
      return OnWindowEvent(event.window, client);
    case SDL_QUIT:
      return CloseEvent{};
    default:
      return std::nullopt;
  }
}

std::optional<FormEvent> EventTranslator::Pointer(const PointerInput& input) {
  if (input.pressed) {
    clicks_.Press(input.button, input.time, input.x, input.y);
    return std::nullopt;
  }
  // Inside the window as the window system has it, not as the core does: the core's area lags
  // behind a resize until its event is handled, and has no pixels while minimised.
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (clicks_.Release(input.button, Rect{0, 0, width, height}.Contains(input.x, input.y))) return ClickEvent{};
  return std::nullopt;
}

std::optional<FormEvent> EventTranslator::OnWindowEvent(const SDL_WindowEvent& event, const Rect& client) {
  switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (minimised_) return std::nullopt;  // the size comes back with the restore
      return ResizeEvent{event.data1, event.data2};
    case SDL_WINDOWEVENT_MINIMIZED:
      // A minimised window has no client area.
      minimised_ = true;
      return ResizeEvent{0, 0};
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: {
      if (!minimised_) return std::nullopt;  // SIZE_CHANGED tells any new size
      minimised_ = false;
      int width = 0;
      int height = 0;
      SDL_GetWindowSize(window_, &width, &height);
      return ResizeEvent{width, height};
    }
    case SDL_WINDOWEVENT_EXPOSED:
      // X11 says which rectangles were exposed; elsewhere the whole client area is.
      if (x11_ || client.IsEmpty()) return std::nullopt;
      return RepaintEvent{client};
    case SDL_WINDOWEVENT_CLOSE:
      return CloseEvent{};
    default:
      return std::nullopt;
  }
}

}  // namespace twilk
