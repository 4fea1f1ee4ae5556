// From SDL and X events to the forms loop's raw inputs.
#include "platform/sdl/event_translator.h"

#include <limits>

#include "platform/sdl/x11/input_reader.h"

namespace twilk {
namespace {

SizeInput SdlWindowSize(SDL_Window* window) {
  SizeInput size;
  SDL_GetWindowSize(window, &size.width, &size.height);
  return size;
}

// SDL's own events, where no window system tells more.
class SdlInputReader final : public WindowInputReader {
 public:
  explicit SdlInputReader(SDL_Window* window) : window_(window), window_id_(SDL_GetWindowID(window)) {}

  void Read(const SDL_Event& event, bool minimised, std::deque<RawInput>& inputs) override {
    switch (event.type) {
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (event.button.windowID != window_id_) return;
        const bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
        const PointerButton button =
            event.button.button == SDL_BUTTON_LEFT ? PointerButton::Primary : PointerButton::Other;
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
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !minimised) {
          // Passed on even when it is the size the loop already has: every size event comes with
          // a new, empty framebuffer, which must be shown again whole.
          return inputs.push_back(SizeInput{event.window.data1, event.window.data2});
        }
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          // The whole client area, as the loop has it (a size SDL has already taken may still be
          // queued): it clips this to its own.
          return inputs.push_back(
              ExposeInput{{0, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}});
        }
        return;
      default:
        return;
    }
  }

  SizeInput WindowSize() const override { return SdlWindowSize(window_); }

 private:
  SDL_Window* window_;
  Uint32 window_id_;
};

Key KeyOf(SDL_Keycode code) {
  switch (code) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_SPACE:
      return Key::Space;
    default:
      return Key::Other;
  }
}

KeyInput KeyOf(const SDL_KeyboardEvent& event) {
  return {KeyOf(event.keysym.sym), event.type == SDL_KEYDOWN, (event.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0};
}

}  // namespace

EventTranslator::EventTranslator(SDL_Window* window, std::optional<X11Window> x11)
    : window_id_(SDL_GetWindowID(window)) {
  // Decided once: the rest of the translation is the same on every window system.
  if (x11) {
    auto reader = std::make_unique<X11InputReader>(*x11, SdlWindowSize(window));
    double_click_limits_ = reader->DesktopDoubleClickLimits();
    reader_ = std::move(reader);
  } else {
    reader_ = std::make_unique<SdlInputReader>(window);
  }
}

void EventTranslator::Translate(const SDL_Event& event, std::deque<RawInput>& inputs) {
  reader_->Read(event, minimised_, inputs);
  switch (event.type) {
    case SDL_WINDOWEVENT:
      if (event.window.windowID != window_id_) return;
      return OnWindowEvent(event.window, inputs);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (event.key.windowID != window_id_) return;
      return inputs.push_back(KeyOf(event.key));
    case SDL_QUIT:
      return inputs.push_back(CloseInput{});
    default:
      return;
  }
}

void EventTranslator::OnWindowEvent(const SDL_WindowEvent& event, std::deque<RawInput>& inputs) {
  switch (event.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
      // A minimised window has no client area.
      minimised_ = true;
      return inputs.push_back(SizeInput{0, 0});
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: {
      if (!minimised_) return;  // the size events tell any new size
      minimised_ = false;
      return inputs.push_back(reader_->WindowSize());
    }
    case SDL_WINDOWEVENT_CLOSE:
      return inputs.push_back(CloseInput{});
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Keys held and a button pressed are let go elsewhere.
      return inputs.push_back(CancelInput{});
    default:
      return;
  }
}

}  // namespace twilk
