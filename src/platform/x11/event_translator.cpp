// From the window's X events to the forms loop's raw inputs.
#include "platform/x11/event_translator.h"

namespace twilk {
namespace {

PointerButton ButtonOf(unsigned int button) { return button == Button1 ? PointerButton::Primary : PointerButton::Other; }

KeyInput KeyOf(XKeyEvent& event) {
  // The key's own symbol, whatever Shift or Num Lock make of it: Enter is Enter either way.
  const KeySym symbol = XLookupKeysym(&event, 0);
  Key key = Key::Other;
  if (symbol == XK_Return || symbol == XK_KP_Enter) key = Key::Enter;
  if (symbol == XK_space) key = Key::Space;
  return {key, event.type == KeyPress, (event.state & (ControlMask | Mod1Mask | Mod4Mask)) != 0};
}

}  // namespace

X11EventTranslator::X11EventTranslator(Display* display, Window window, SizeInput size)
    : display_(display),
      window_(window),
      wm_protocols_(XInternAtom(display, "WM_PROTOCOLS", False)),
      wm_delete_window_(XInternAtom(display, "WM_DELETE_WINDOW", False)),
      net_wm_ping_(XInternAtom(display, "_NET_WM_PING", False)),
      net_wm_state_(XInternAtom(display, "_NET_WM_STATE", False)),
      net_wm_state_hidden_(XInternAtom(display, "_NET_WM_STATE_HIDDEN", False)),
      size_(size) {}

void X11EventTranslator::Translate(XEvent& event, std::deque<RawInput>& inputs) {
  if (event.xany.window != window_) return;
  switch (event.type) {
    case ButtonPress:
    case ButtonRelease: {
      const XButtonEvent& button = event.xbutton;
      if (button.button >= 4 && button.button <= 7) return;
      const bool pressed = event.type == ButtonPress;
      // A release is judged inside the window as the events had it then, minimised or not.
      return inputs.push_back(PointerInput{pressed, ButtonOf(button.button), static_cast<std::uint32_t>(button.time),
                                           button.x, button.y, DoubleClickJudgement::ByTimeAndDistance,
                                           pressed ? std::nullopt : std::optional<SizeInput>(size_)});
    }
    case Expose: {
      const XExposeEvent& expose = event.xexpose;
      return inputs.push_back(ExposeInput{{expose.x, expose.y, expose.width, expose.height}});
    }
    case ConfigureNotify: {
      // Moves and restacks come as configure events too.
      const SizeInput size{event.xconfigure.width, event.xconfigure.height};
      if (size == size_) return;
      size_ = size;
      if (minimised_) return;  // told with the restore
      return inputs.push_back(size);
    }
    case UnmapNotify:
      unmapped_ = true;
      return Minimise(unmapped_ || hidden_, inputs);
    case MapNotify:
      unmapped_ = false;
      return Minimise(unmapped_ || hidden_, inputs);
    case PropertyNotify:
      if (event.xproperty.atom != net_wm_state_) return;
      hidden_ = MarkedHidden();
      return Minimise(unmapped_ || hidden_, inputs);
    case KeyPress:
    case KeyRelease:
      return inputs.push_back(KeyOf(event.xkey));
    case FocusOut:
      // A grab's focus change is a hot key or a menu of someone else's, which gives the keys back;
      // focus moving to a window inside this one is no loss of it.
      if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab) return;
      if (event.xfocus.detail == NotifyInferior) return;
      return inputs.push_back(CancelInput{});
    case LeaveNotify:
      // Another client took the pointer (a window manager's move, a menu): the button's release
      // goes to it.
      if (event.xcrossing.mode != NotifyGrab) return;
      return inputs.push_back(CancelInput{});
    case ClientMessage:
      return OnClientMessage(event.xclient, inputs);
    case DestroyNotify:
      // Another client destroyed the window (xkill, a script): nothing is left to show, and the
      // program ends as on a close instead of running on unseen.
      if (event.xdestroywindow.window != window_) return;
      destroyed_ = true;
      return inputs.push_back(CloseInput{});
    default:
      return;
  }
}

void X11EventTranslator::Minimise(bool minimised, std::deque<RawInput>& inputs) {
  if (minimised == minimised_) return;
  minimised_ = minimised;
  // A minimised window has no client area; restored, it has the size the events had reached.
  inputs.push_back(minimised ? SizeInput{0, 0} : size_);
}

bool X11EventTranslator::MarkedHidden() {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  bool hidden = false;
  // A property that cannot be read marks nothing.
  if (XGetWindowProperty(display_, window_, net_wm_state_, 0, 64, False, XA_ATOM, &type, &format, &count, &left,
                         &data) == Success &&
      type == XA_ATOM && format == 32 && data != nullptr) {
    const auto* states = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i) hidden = hidden || states[i] == net_wm_state_hidden_;
  }
  if (data != nullptr) XFree(data);
  return hidden;
}

void X11EventTranslator::OnClientMessage(XClientMessageEvent& message, std::deque<RawInput>& inputs) {
  if (message.message_type != wm_protocols_ || message.format != 32) return;
  const Atom protocol = static_cast<Atom>(message.data.l[0]);
  if (protocol == wm_delete_window_) return inputs.push_back(CloseInput{});
  if (protocol == net_wm_ping_) {
    // The window manager asks whether the program still answers; it does, between runs.
    XClientMessageEvent reply = message;
    const Window root = DefaultRootWindow(display_);
    reply.window = root;
    XEvent sent = {};
    sent.xclient = reply;
    XSendEvent(display_, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &sent);
    XFlush(display_);
  }
}

}  // namespace twilk
