// The fatal-error box on X11: its window, its drawing, and the few events that close it.
#include "platform/x11/message_box.h"

#include <errno.h>  // program_invocation_short_name
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/x11/error_trap.h"
#include "platform/x11/icon.h"
#include "platform/linux/message_box_layout.h"
#include "platform/linux/utf8.h"
#include "platform/x11/xlib.h"

namespace twilk {
namespace {

// Used for the red, green and blue of the box's face; if the colour cannot be allocated, the face
// stays white.
constexpr unsigned short kFaceGrey = 0xDDDD;

// WM_NAME's STRING type is Latin-1.
std::string Latin1(std::u32string_view text) {
  std::string out;
  // Code points above 0xFF cannot be written in Latin-1 and become '?'.
  for (char32_t c : text) out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
  return out;
}

// A glyph's code is its row in the high byte and its column in the low one, as XChar2b has them.
std::vector<XChar2b> XChars(std::u16string_view glyphs) {
  std::vector<XChar2b> chars;
  chars.reserve(glyphs.size());
  for (char16_t glyph : glyphs) {
    // For example, glyph 0x0141 becomes byte1 0x01 and byte2 0x41.
    chars.push_back({static_cast<unsigned char>(glyph >> 8), static_cast<unsigned char>(glyph & 0xFF)});
  }
  return chars;
}

// The width function captures the raw font pointer, so it works only while that font is alive. The
// constructor calls LayOutMessageBox with it while font_ is still held.
BoxFont MeasuresOf(XFontStruct* font) {
  return {.ascent = font->ascent,
          .descent = font->descent,
          .widest = font->max_bounds.width,
          .first_row = font->min_byte1,
          .last_row = font->max_byte1,
          .first_column = font->min_char_or_byte2,
          .last_column = font->max_char_or_byte2,
          .width = [font](std::u16string_view glyphs) {
            const std::vector<XChar2b> chars = XChars(glyphs);
            return XTextWidth16(font, chars.data(), static_cast<int>(chars.size()));
          }};
}

// Where the window the box belongs to is on the screen, if it is still there.
std::optional<Rect> PlaceOf(Display* display, Window window) {
  XWindowAttributes attributes;
  int x = 0;
  int y = 0;
  Window child = 0;
  // Any failure, or no parent at all, gives nullopt. Otherwise the window's origin is translated
  // into root coordinates and paired with its size.
  if (window == 0 || XGetWindowAttributes(display, window, &attributes) == 0 ||
      XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) == 0) {
    return std::nullopt;
  }
  return Rect{x, y, attributes.width, attributes.height};
}

void Draw(Display* display, Window window, GC gc, const BoxText& text) {
  const std::vector<XChar2b> chars = XChars(text.glyphs);
  XDrawString16(display, window, gc, text.x, text.baseline, chars.data(), static_cast<int>(chars.size()));
}

// Owns one fatal-error box on its own connection. The constructor loads a font, lays out the box,
// creates and maps the window with its OK button and sets the window manager's properties. Shown
// then tells whether the server accepted all of that, and WaitUntilDismissed runs the event loop
// until a key, the button or a close ends it. The destructor frees the window, font and GC.
class Box {
 public:
  Box(Display* display, const X11MessageBox& box);
  ~Box();
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  // False when the server refused part of it: nothing would ever close it then.
  bool Shown();
  void WaitUntilDismissed();

 private:
  Atom Intern(const char* name) { return XInternAtom(display_, name, False); }
  void SetProperties(const X11MessageBox& box);
  void TakeFocus();
  void DrawText();
  void DrawButton();
  bool ClosesBox(const XEvent& event);

  Display* display_;
  // Errors on the box's own connection are noted (a focus request can lose a race with the window
  // manager), not left to end the program.
  XErrorTrap errors_;
  Window root_;
  // The window the box is transient for, or 0 when there is none.
  Window parent_;
  GC gc_;
  XFontStruct* font_;
  bool font_loaded_;  // else the GC's own font, described but not ours to unload
  unsigned long text_pixel_;
  unsigned long face_pixel_;
  MessageBoxLayout layout_;
  // Stays 0 if the constructor stops for lack of a font; the destructor and Shown both check it.
  Window window_ = 0;
  Window button_ = 0;
  Atom wm_protocols_;
  Atom wm_delete_window_;
  // Makes the focus request happen once, on the box window's first Expose.
  bool focus_asked_ = false;
  bool button_down_ = false;  // pressed on OK and not yet released
  // Updated from crossing events on the button; together with button_down_ it decides whether the
  // button is drawn sunken.
  bool pointer_on_button_ = false;
};

Box::Box(Display* display, const X11MessageBox& box)
    : display_(display),
      errors_(display),
      root_(DefaultRootWindow(display)),
      parent_(box.transient_for),
      gc_(XCreateGC(display, DefaultRootWindow(display), 0, nullptr)),
      font_(XLoadQueryFont(display, "fixed")),
      font_loaded_(font_ != nullptr),
      text_pixel_(BlackPixel(display, DefaultScreen(display))),
      face_pixel_(WhitePixel(display, DefaultScreen(display))),
      wm_protocols_(Intern("WM_PROTOCOLS")),
      wm_delete_window_(Intern("WM_DELETE_WINDOW")) {
  // When "fixed" cannot be loaded, the GC's default font is described with XQueryFont so the
  // layout can still be measured.
  if (font_loaded_) {
    XSetFont(display_, gc_, font_->fid);
  } else {
    font_ = XQueryFont(display_, XGContextFromGC(gc_));
  }
  // Without any font nothing is created, and Shown reports false.
  if (font_ == nullptr) return;
  XColor grey{};
  grey.red = grey.green = grey.blue = kFaceGrey;
  // XAllocColor returns 0 when it fails, and then the white set above is kept.
  if (XAllocColor(display_, DefaultColormap(display_, DefaultScreen(display_)), &grey) != 0) face_pixel_ = grey.pixel;

  const Rect screen{0, 0, DisplayWidth(display_, DefaultScreen(display_)), DisplayHeight(display_, DefaultScreen(display_))};
  layout_ = LayOutMessageBox(box.title, box.message, MeasuresOf(font_), screen, PlaceOf(display_, parent_));
  const Rect& area = layout_.box;
  const Rect& button = layout_.button;

  XSetWindowAttributes attributes{};
  attributes.background_pixel = face_pixel_;
  attributes.event_mask = ExposureMask | KeyPressMask | StructureNotifyMask;
  window_ = XCreateWindow(display_, root_, area.x, area.y, static_cast<unsigned>(area.width),
                          static_cast<unsigned>(area.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWBackPixel | CWEventMask, &attributes);
  // The box window takes exposures, keys and structure events; the button window takes its own
  // exposures, button presses and releases, and crossings.
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask;
  button_ = XCreateWindow(display_, window_, button.x, button.y, static_cast<unsigned>(button.width),
                          static_cast<unsigned>(button.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWBackPixel | CWEventMask, &attributes);
  SetProperties(box);
  // The child is mapped first so it appears together with the box when the box is mapped.
  XMapWindow(display_, button_);
  XMapRaised(display_, window_);
}

Box::~Box() {
  // Destroying the box window also destroys its child, the button.
  if (window_ != 0) XDestroyWindow(display_, window_);
  if (font_loaded_) {
    // A loaded font is unloaded; a queried one frees only its description, since the font belongs
    // to the GC.
    XFreeFont(display_, font_);
  } else if (font_ != nullptr) {
    XFreeFontInfo(nullptr, font_, 1);
  }
  XFreeGC(display_, gc_);
}

void Box::SetProperties(const X11MessageBox& box) {
  const Rect& area = layout_.box;
  const std::u32string title = DecodeUtf8(box.title);
  std::string latin1_title = Latin1(title);
  char* title_list[] = {latin1_title.data()};
  XTextProperty name{};
  // If the conversion fails, name.value stays null, and XSetWMProperties below is given no name.
  XStringListToTextProperty(title_list, 1, &name);

  // Of a fixed size; placed where the program asks unless the window manager knows better.
  XSizeHints* size = XAllocSizeHints();
  XWMHints* wm = XAllocWMHints();
  XClassHint* class_hint = XAllocClassHint();
  // The instance name is the program's short invocation name, and the class name is the caller's
  // window class.
  std::string instance(program_invocation_short_name);
  std::string class_name(box.window_class);
  if (size != nullptr) {
    // Minimum and maximum sizes are equal, so the window manager cannot resize the box.
    size->flags = PPosition | PMinSize | PMaxSize;
    size->x = area.x;
    size->y = area.y;
    size->min_width = size->max_width = area.width;
    size->min_height = size->max_height = area.height;
  }
  if (wm != nullptr) {
    // Return and Escape close the box: it needs the keyboard.
    wm->flags = InputHint | StateHint;
    wm->input = True;
    wm->initial_state = NormalState;
  }
  if (class_hint != nullptr) {
    class_hint->res_name = instance.data();
    class_hint->res_class = class_name.data();
  }
  XSetWMProperties(display_, window_, name.value != nullptr ? &name : nullptr, name.value != nullptr ? &name : nullptr,
                   nullptr, 0, size, wm, class_hint);
  if (name.value != nullptr) XFree(name.value);
  if (size != nullptr) XFree(size);
  if (wm != nullptr) XFree(wm);
  if (class_hint != nullptr) XFree(class_hint);

  const Atom utf8 = Intern("UTF8_STRING");
  XChangeProperty(display_, window_, Intern("_NET_WM_NAME"), utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(box.title.data()), static_cast<int>(box.title.size()));
  // Xlib takes 32-bit format property data as an array of long, hence a long here.
  const long pid = getpid();
  XChangeProperty(display_, window_, Intern("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  const Atom dialog = Intern("_NET_WM_WINDOW_TYPE_DIALOG");
  XChangeProperty(display_, window_, Intern("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dialog), 1);
  // Task bars and window switchers show whose box it is by the program's icon.
  if (!box.icon.empty()) SetNetWmIcon(display_, window_, box.icon);
  // With WM_DELETE_WINDOW registered, the window manager's close button arrives as a ClientMessage
  // that ClosesBox accepts.
  XSetWMProtocols(display_, window_, &wm_delete_window_, 1);
  if (parent_ != 0) {
    // The window behind it no longer answers: the box is modal to it.
    XSetTransientForHint(display_, window_, parent_);
    const Atom modal = Intern("_NET_WM_STATE_MODAL");
    XChangeProperty(display_, window_, Intern("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&modal), 1);
  }
}

bool Box::Shown() {
  if (font_ == nullptr || window_ == 0) return false;
  // Error synchronises first, so every creation and property request has been answered; any error
  // means the server refused part of the box.
  return errors_.Error() == Success;
}

// Asked for once the box is on the screen: a window manager that leaves new windows unfocused
// (xfwm4 can) grants a request, and without one the box takes the focus itself.
void Box::TakeFocus() {
  // Set before the request goes out, so later Expose events do not repeat it.
  focus_asked_ = true;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = window_;
  request.xclient.message_type = Intern("_NET_ACTIVE_WINDOW");
  request.xclient.format = 32;
  request.xclient.data.l[0] = 1;  // from an application
  request.xclient.data.l[1] = CurrentTime;
  // The requester's currently active window: the parent, or 0 when there is none.
  request.xclient.data.l[2] = static_cast<long>(parent_);
  XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  // Also takes the focus directly, reverting to the parent if the box goes away.
  XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
  XFlush(display_);
}

void Box::DrawText() {
  XSetForeground(display_, gc_, text_pixel_);
  for (const BoxText& line : layout_.lines) Draw(display_, window_, gc_, line);
}

void Box::DrawButton() {
  // Sunken only while Button1 is held and the pointer is over the button. A press followed by a
  // drag off the button draws it raised again.
  const bool sunken = button_down_ && pointer_on_button_;
  const unsigned width = static_cast<unsigned>(layout_.button.width);
  const unsigned height = static_cast<unsigned>(layout_.button.height);
  XSetForeground(display_, gc_, sunken ? text_pixel_ : face_pixel_);
  XFillRectangle(display_, button_, gc_, 0, 0, width, height);
  XSetForeground(display_, gc_, sunken ? face_pixel_ : text_pixel_);
  // The default button: a second frame inside the first.
  XDrawRectangle(display_, button_, gc_, 0, 0, width - 1, height - 1);
  // An XDrawRectangle of width w covers w + 1 columns. With a button 80 wide, the outer frame
  // spans columns 0 to 79 and the inner one 2 to 77, two pixels in on each side.
  XDrawRectangle(display_, button_, gc_, 2, 2, width - 5, height - 5);
  Draw(display_, button_, gc_, layout_.label);
}

bool Box::ClosesBox(const XEvent& event) {
  switch (event.type) {
    case Expose:
      // Count 0 marks the last Expose of a series, so each series redraws the whole window once.
      if (event.xexpose.count == 0) event.xexpose.window == button_ ? DrawButton() : DrawText();
      if (!focus_asked_ && event.xexpose.window == window_) TakeFocus();
      return false;
    case KeyPress: {
      // Copied because XLookupKeysym takes a non-const event.
      XKeyEvent key = event.xkey;
      const KeySym symbol = XLookupKeysym(&key, 0);
      return symbol == XK_Return || symbol == XK_KP_Enter || symbol == XK_Escape || symbol == XK_space;
    }
    case ButtonPress:
      if (event.xbutton.window == button_ && event.xbutton.button == Button1) {
        button_down_ = pointer_on_button_ = true;
        DrawButton();
      }
      return false;
    case ButtonRelease: {
      // A release counts only if the press started on the button.
      if (event.xbutton.window != button_ || event.xbutton.button != Button1 || !button_down_) return false;
      button_down_ = false;
      const XButtonEvent& button = event.xbutton;
      // Coordinates are relative to the button window: with a width of 80, x 85 is outside, so the
      // button is redrawn raised and the box stays open.
      if (button.x >= 0 && button.y >= 0 && button.x < layout_.button.width && button.y < layout_.button.height) return true;
      DrawButton();
      return false;
    }
    case EnterNotify:
    case LeaveNotify:
      if (event.xcrossing.window == button_) {
        pointer_on_button_ = event.type == EnterNotify;
        if (button_down_) DrawButton();
      }
      return false;
    case ClientMessage:
      return event.xclient.message_type == wm_protocols_ &&
             static_cast<Atom>(event.xclient.data.l[0]) == wm_delete_window_;
    case MappingNotify: {
      // Refreshes Xlib's keyboard map so that later XLookupKeysym calls follow the new mapping.
      XMappingEvent mapping = event.xmapping;
      XRefreshKeyboardMapping(&mapping);
      return false;
    }
    default:
      return false;
  }
}

void Box::WaitUntilDismissed() {
  for (;;) {
    XEvent event;
    // Blocks until the next event on the box's own connection.
    XNextEvent(display_, &event);
    if (ClosesBox(event)) return;
  }
}

}  // namespace

// The box opens its own display connection. Without a display, or when the box was not shown, the
// outcome is Unavailable.
X11BoxOutcome ShowX11MessageBox(const X11MessageBox& box) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return X11BoxOutcome::Unavailable;
  X11BoxOutcome outcome = X11BoxOutcome::Unavailable;
  {
    // Scoped so that the Box's windows, font, GC and error trap are all gone before the connection
    // closes.
    Box shown(display, box);
    if (shown.Shown()) {
      shown.WaitUntilDismissed();
      outcome = X11BoxOutcome::Dismissed;
    }
  }
  XCloseDisplay(display);
  return outcome;
}

}  // namespace twilk
