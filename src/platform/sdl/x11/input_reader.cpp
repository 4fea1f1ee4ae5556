// From the X events SDL passes through to the forms loop's presses, exposures and sizes.
#include "platform/sdl/x11/input_reader.h"

#include "platform/sdl/x11/settings.h"
#include "platform/sdl/x11/xlib.h"

namespace twilk {
namespace {

PointerButton ButtonOf(unsigned int button) { return button == Button1 ? PointerButton::Primary : PointerButton::Other; }

}  // namespace

DoubleClickLimits X11InputReader::DesktopDoubleClickLimits() const {
  return DoubleClickLimitsFrom(ParseXSettingsIntegers(window_.DesktopSettings()));
}

void X11InputReader::Read(const SDL_Event& event, bool minimised, std::deque<RawInput>& inputs) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11) return;
  const XEvent& x_event = event.syswm.msg->msg.x11.event;
  switch (x_event.type) {
    case ButtonPress:
    case ButtonRelease: {
      const XButtonEvent& button = x_event.xbutton;
      // Buttons 4 to 7 are the wheel's steps, not presses.
      if (button.window != window_.id() || (button.button >= 4 && button.button <= 7)) return;
      const bool pressed = x_event.type == ButtonPress;
      // A release is judged inside the window as the X events had it then, minimised or not.
      return inputs.push_back(PointerInput{pressed, ButtonOf(button.button), static_cast<std::uint32_t>(button.time),
                                           button.x, button.y, DoubleClickJudgement::ByTimeAndDistance,
                                           pressed ? std::nullopt : std::optional<SizeInput>(size_)});
    }
    case Expose: {
      const XExposeEvent& expose = x_event.xexpose;
      if (expose.window != window_.id()) return;
      return inputs.push_back(ExposeInput{{expose.x, expose.y, expose.width, expose.height}});
    }
    case ConfigureNotify: {
      const XConfigureEvent& configure = x_event.xconfigure;
      const SizeInput size{configure.width, configure.height};
      // Moves come as configure events too; SDL makes a new framebuffer only when the size changes.
      if (configure.window != window_.id() || size == size_) return;
      size_ = size;
      if (minimised) return;
      return inputs.push_back(size);
    }
    default:
      return;
  }
}

}  // namespace twilk
