// From SDL and X events to the forms layer's events.
#include "forms/event_translator.h"

#include "forms/xsettings.h"

namespace twilk {
namespace {

DoubleClickLimits DesktopDoubleClickLimits(const std::optional<X11Window>& x11) {
  if (!x11) return {};
  const std::vector<std::uint8_t> settings = x11->DesktopSettings();
  return DoubleClickLimitsFrom(ParseXSettingsIntegers(settings));
}

SizeInput SdlWindowSize(SDL_Window* window) {
  SizeInput size;
  SDL_GetWindowSize(window, &size.width, &size.height);
  return size;
}

}  // namespace

EventTranslator::EventTranslator(SDL_Window* window, std::optional<X11Window> x11)
    : window_(window),
      window_id_(SDL_GetWindowID(window)),
      x11_(std::move(x11)),
      clicks_(DesktopDoubleClickLimits(x11_)),
      x11_size_(SdlWindowSize(window)) {}

std::optional<FormEvent> EventTranslator::Translate(const SDL_Event& event, const Rect& client) {
  switch (event.type) {
    case SDL_SYSWMEVENT: {
      if (!x11_ || event.syswm.msg == nullptr) return std::nullopt;
      const std::optional<X11Input> input = x11_->Read(*event.syswm.msg);
      if (!input) return std::nullopt;
      if (const auto* pointer = std::get_if<PointerInput>(&*input)) return Pointer(*pointer);
      if (const auto* size = std::get_if<SizeInput>(&*input)) return Size(*size);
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

SizeInput EventTranslator::WindowSize() const { return x11_ ? x11_size_ : SdlWindowSize(window_); }

std::optional<FormEvent> EventTranslator::Pointer(const PointerInput& input) {
  if (input.pressed) {
    clicks_.Press(input.button, input.time, input.x, input.y);
    return std::nullopt;
  }
  // Inside the window as the window system had it when the user released, not as the core has it:
  // the core's area has no pixels while minimised, and the window may have changed size since.
  const SizeInput size = WindowSize();
  if (clicks_.Release(input.button, Rect{0, 0, size.width, size.height}.Contains(input.x, input.y))) {
    return ClickEvent{};
  }
  return std::nullopt;
}

std::optional<FormEvent> EventTranslator::Size(const SizeInput& input) {
  // Moves come as configure events too; SDL makes a new framebuffer only when the size changes.
  if (input.width == x11_size_.width && input.height == x11_size_.height) return std::nullopt;
  x11_size_ = input;
  if (minimised_) return std::nullopt;  // the size comes back with the restore
  return ResizeEvent{input.width, input.height};
}

std::optional<FormEvent> EventTranslator::OnWindowEvent(const SDL_WindowEvent& event, const Rect& client) {
  switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // X11's configure events tell every size, in order with the clicks; SDL's only the latest.
      if (x11_ || minimised_) return std::nullopt;  // a minimised window's size comes back with the restore
      return ResizeEvent{event.data1, event.data2};
    case SDL_WINDOWEVENT_MINIMIZED:
      // A minimised window has no client area.
      minimised_ = true;
      return ResizeEvent{0, 0};
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: {
      if (!minimised_) return std::nullopt;  // the size events tell any new size
      minimised_ = false;
      const SizeInput size = WindowSize();
      return ResizeEvent{size.width, size.height};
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
