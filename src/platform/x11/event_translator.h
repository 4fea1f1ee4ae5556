// X11EventTranslator: the table from the window's X events to the forms loop's raw inputs. It only
// translates; what each input means is the loop's.
//
//   X event                                     raw input
//   ------------------------------------------  ----------------------------------------------------
//   ButtonPress / ButtonRelease (not 4 to 7,    PointerInput with the server's time and the position;
//     the wheel's steps)                          a release carries the size the events had reached
//   Expose                                      ExposeInput of its rectangle
//   ConfigureNotify of a new size               SizeInput, in order (kept back while minimised)
//   UnmapNotify (iconified)                     SizeInput 0 x 0
//   MapNotify after that                        SizeInput of the size the events had reached
//   PropertyNotify of _NET_WM_STATE: HIDDEN     as UnmapNotify and MapNotify (a compositing window
//     set, then cleared                           manager keeps a minimised window mapped)
//   KeyPress / KeyRelease                       KeyInput: Return and KP_Enter are Enter, space is
//                                                 Space; Control, Mod1 or Mod4 held is with_command
//   FocusOut (not a grab's, not to a child)     CancelInput
//   LeaveNotify of another client's grab        CancelInput: the press will have no release here
//   ClientMessage WM_DELETE_WINDOW              CloseInput
//   ClientMessage _NET_WM_PING                  none: answered to the root window at once
#pragma once

#include <deque>

#include "forms/port.h"
#include "platform/x11/xlib.h"

namespace twilk {

class X11EventTranslator {
 public:
  // For `window` on `display`, whose client area is `size` as it opens.
  X11EventTranslator(Display* display, Window window, SizeInput size);

  // Appends what `event` means to the loop, if anything, to `inputs`.
  void Translate(XEvent& event, std::deque<RawInput>& inputs);
  // Whether another client has destroyed the window: nothing more can be drawn in it.
  bool destroyed() const { return destroyed_; }

 private:
  void OnClientMessage(XClientMessageEvent& message, std::deque<RawInput>& inputs);
  void Minimise(bool minimised, std::deque<RawInput>& inputs);
  bool MarkedHidden();

  Display* display_;
  Window window_;
  Atom wm_protocols_;
  Atom wm_delete_window_;
  Atom net_wm_ping_;
  Atom net_wm_state_;
  Atom net_wm_state_hidden_;
  SizeInput size_;  // as of the event being translated
  bool destroyed_ = false;
  bool minimised_ = false;
  bool unmapped_ = false;
  bool hidden_ = false;
};

}  // namespace twilk
