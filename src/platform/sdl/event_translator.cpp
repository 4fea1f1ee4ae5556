// From SDL and X events to the forms loop's raw inputs.
#include "platform/sdl/event_translator.h"

#include <limits>

#include "platform/sdl/x11/settings.h"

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
      double_click_limits_(DesktopDoubleClickLimits(x11_)),
      size_(SdlWindowSize(window)) {}

void EventTranslator::Translate(const SDL_Event& event, std::deque<RawInput>& inputs) {
  switch (event.type) {
    case SDL_SYSWMEVENT: {
      if (!x11_ || event.syswm.msg == nullptr) return;
      const std::optional<X11Input> input = x11_->Read(*event.syswm.msg);
      if (!input) return;
      if (const auto* size = std::get_if<SizeInput>(&*input)) return Size(*size, inputs);
      if (const auto* pointer = std::get_if<PointerInput>(&*input)) {
        PointerInput judged = *pointer;
        // Inside the window as the X events had it when the user released, minimised or not.
        if (!judged.pressed) judged.client = size_;
        return inputs.push_back(judged);
      }
      return inputs.push_back(std::get<ExposeInput>(*input));
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL stamps these when it reads them, not when the user pressed: X's own are better.
      if (x11_ || event.button.windowID != window_id_) return;
      const bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
      const PointerButton button = event.button.button == SDL_BUTTON_LEFT ? PointerButton::Primary : PointerButton::Other;
      PointerInput pointer;
      pointer.pressed = pressed;
      pointer.button = button;
      pointer.time = event.button.timestamp;
      pointer.x = event.button.x;
      pointer.y = event.button.y;
      // SDL keeps only the latest of several pending size changes, and may queue it behind this
      // release: the release is judged against the window's size as SDL has it now.
      if (!pressed) pointer.client = SdlWindowSize(window_);
      return inputs.push_back(pointer);
    }
    case SDL_WINDOWEVENT:
      if (event.window.windowID != window_id_) return;
      return OnWindowEvent(event.window, inputs);
    case SDL_QUIT:
      return inputs.push_back(CloseInput{});
    default:
      return;
  }
}

SizeInput EventTranslator::WindowSize() const { return x11_ ? size_ : SdlWindowSize(window_); }

void EventTranslator::Size(const SizeInput& input, std::deque<RawInput>& inputs) {
  // Moves come as configure events too; SDL makes a new framebuffer only when the size changes.
  if (input == size_) return;
  size_ = input;
  if (minimised_) return;  // the size comes back with the restore
  inputs.push_back(input);
}

void EventTranslator::OnWindowEvent(const SDL_WindowEvent& event, std::deque<RawInput>& inputs) {
  switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // X11's configure events tell every size, in order with the clicks; SDL's only the latest.
      if (x11_ || minimised_) return;  // a minimised window's size comes back with the restore
      // Passed on even when it is the size the loop already has: every size event comes with a
      // new, empty framebuffer, which must be shown again whole.
      return inputs.push_back(SizeInput{event.data1, event.data2});
    case SDL_WINDOWEVENT_MINIMIZED:
      // A minimised window has no client area.
      minimised_ = true;
      return inputs.push_back(SizeInput{0, 0});
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: {
      if (!minimised_) return;  // the size events tell any new size
      minimised_ = false;
      return inputs.push_back(WindowSize());
    }
    case SDL_WINDOWEVENT_EXPOSED:
      // X11 says which rectangles were exposed; elsewhere the whole client area is, as the loop
      // has it (a size SDL has already taken may still be queued): it clips this to its own.
      if (x11_) return;
      return inputs.push_back(ExposeInput{{0, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}});
    case SDL_WINDOWEVENT_CLOSE:
      return inputs.push_back(CloseInput{});
    default:
      return;
  }
}

}  // namespace twilk
