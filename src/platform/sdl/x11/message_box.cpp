// The fatal-error box on X11: its layout, its drawing, and the few events that close it.
#include "platform/sdl/x11/message_box.h"

#include <errno.h>  // program_invocation_short_name
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sdl/x11/error_trap.h"
#include "platform/sdl/x11/xlib.h"

namespace twilk {
namespace {

constexpr int kMargin = 12;
constexpr int kButtonPaddingX = 16;
constexpr int kButtonPaddingY = 5;
constexpr int kButtonMinWidth = 75;
constexpr int kBoxMinWidth = 200;
constexpr int kWrapColumns = 80;  // of the font's widest glyph
// XColor channels run 0 to 0xFFFF; the same value in each makes the face a grey.
constexpr unsigned short kFaceGrey = 0xDDDD;

// Malformed bytes become U+FFFD, one each.
std::u32string CodePoints(std::string_view text) {
  std::u32string out;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte gives the sequence's length, 0 where it cannot start one, and its payload
    // bits. E.g. C3 A9: 0xC3 >> 5 is 6, so two bytes; 0xC3 & 0x1F is 3, and (3 << 6) | (0xA9 &
    // 0x3F) is 0xE9.
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t value = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    // A sequence that runs past the end of the text is malformed too.
    bool valid = length != 0 && at + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[at + k]);
      valid = (next & 0xC0) == 0x80;
      value = (value << 6) | (next & 0x3F);
    }
    out.push_back(valid ? value : U'\uFFFD');
    // After a malformed byte only that byte is skipped, so the next one is read afresh as a lead.
    at += valid ? length : 1;
  }
  return out;
}

// WM_NAME's STRING type is Latin-1.
std::string Latin1(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
  return out;
}

// A core font is indexed either linearly or by a row and a column; what it does not cover is
// shown as '?', which every font has.
std::vector<XChar2b> Glyphs(const XFontStruct& font, std::u32string_view text) {
  // A font whose first-byte range is only 0 is linear, indexed by the code point alone.
  const bool matrix = font.min_byte1 != 0 || font.max_byte1 != 0;
  std::vector<XChar2b> glyphs;
  glyphs.reserve(text.size());
  for (char32_t c : text) {
    // E.g. U+4E2D is row 0x4E, column 0x2D.
    const unsigned row = c >> 8;
    const unsigned column = c & 0xFF;
    // Two bytes hold at most U+FFFF, so anything above is never covered.
    const bool covered =
        c <= 0xFFFF && (matrix ? row >= font.min_byte1 && row <= font.max_byte1 && column >= font.min_char_or_byte2 &&
                                     column <= font.max_char_or_byte2
                               : c >= font.min_char_or_byte2 && c <= font.max_char_or_byte2);
    glyphs.push_back(covered ? XChar2b{static_cast<unsigned char>(row), static_cast<unsigned char>(column)}
                             : XChar2b{0, '?'});
  }
  return glyphs;
}

int Width(XFontStruct* font, const std::vector<XChar2b>& glyphs) {
  return XTextWidth16(font, glyphs.data(), static_cast<int>(glyphs.size()));
}

// The message's own lines, each broken at its last space before `max_width` (or anywhere, when a
// word alone is wider).
std::vector<std::vector<XChar2b>> Lines(XFontStruct* font, std::u32string_view message, int max_width) {
  std::vector<std::vector<XChar2b>> lines;
  std::size_t start = 0;
  for (;;) {
    // No further newline gives npos, which min turns into the message's end.
    const std::size_t end = std::min(message.find(U'\n', start), message.size());
    std::u32string_view rest = message.substr(start, end - start);
    // A do-while, so an empty line of the message still makes one empty line in the box.
    do {
      // Glyphs are dropped one at a time from the end until the rest fits, but one is always kept,
      // so each pass takes something and the loop ends.
      std::size_t fits = rest.size();
      while (fits > 1 && Width(font, Glyphs(*font, rest.substr(0, fits))) > max_width) --fits;
      std::size_t take = fits;
      std::size_t skip = 0;
      if (fits < rest.size()) {
        // The glyph just past the fit is looked at too, so a space there breaks the line at the
        // fit and is dropped. E.g. with 6-pixel glyphs and a width of 54, "hello world" fits 9,
        // the last space in "hello worl" is at 5, so "hello" is taken and "world" goes on.
        const std::size_t space = rest.substr(0, fits + 1).rfind(U' ');
        // A space at 0 would take nothing, so the line is broken mid-word instead.
        if (space != std::u32string_view::npos && space > 0) take = space, skip = 1;
      }
      lines.push_back(Glyphs(*font, rest.substr(0, take)));
      rest.remove_prefix(take + skip);
    } while (!rest.empty());
    // The segment after the last newline ends the message.
    if (end == message.size()) return lines;
    start = end + 1;
  }
}

struct Area {
  int x, y, width, height;
};

// Where the box goes: over the part of its window that is on the screen, else in the screen's
// middle; wholly on the screen either way.
Area Placement(Display* display, Window parent, int width, int height) {
  const int screen_width = DisplayWidth(display, DefaultScreen(display));
  const int screen_height = DisplayHeight(display, DefaultScreen(display));
  // Without a window to go over, or with one wholly off the screen, the box is centred on the
  // whole screen.
  Area over{0, 0, screen_width, screen_height};
  XWindowAttributes attributes;
  int x = 0;
  int y = 0;
  Window child = 0;
  // The parent's size and its top-left corner in root coordinates give the area it covers.
  if (parent != 0 && XGetWindowAttributes(display, parent, &attributes) != 0 &&
      XTranslateCoordinates(display, parent, DefaultRootWindow(display), 0, 0, &x, &y, &child) != 0) {
    // Clipped to the screen, so only the visible part of the parent counts.
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + attributes.width, screen_width);
    const int bottom = std::min(y + attributes.height, screen_height);
    if (left < right && top < bottom) over = {left, top, right - left, bottom - top};
  }
  // Centred over that area, then clamped onto the screen; a box wider than the screen is pinned to
  // 0. E.g. screen 1920, box 400, area at x 1800 and 120 wide: 1800 - 140 = 1660, clamped to 1520.
  const int box_x = std::clamp(over.x + (over.width - width) / 2, 0, std::max(0, screen_width - width));
  const int box_y = std::clamp(over.y + (over.height - height) / 2, 0, std::max(0, screen_height - height));
  return {box_x, box_y, width, height};
}

// One box on its own display connection: the constructor lays it out and maps it, Shown tells
// whether the server took it all, and WaitUntilDismissed runs its events until a key, OK or the
// window manager's close ends it.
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
  void SetProperties(const X11MessageBox& box, const Area& area);
  void TakeFocus();
  void DrawText();
  void DrawButton();
  bool ClosesBox(const XEvent& event);

  Display* display_;
  // Errors on the box's own connection are noted (a focus request can lose a race with the window
  // manager), not left to end the program.
  XErrorTrap errors_;
  Window root_;
  // 0 when the box has no window to go over.
  Window parent_;
  GC gc_;
  XFontStruct* font_;
  bool font_loaded_;  // else the GC's own font, described but not ours to unload
  unsigned long text_pixel_;
  unsigned long face_pixel_;
  // The message already wrapped, as glyphs of font_.
  std::vector<std::vector<XChar2b>> lines_;
  std::vector<XChar2b> ok_;
  // The OK button's place within the box window.
  Area button_area_{};
  Window window_ = 0;
  Window button_ = 0;
  Atom wm_protocols_;
  Atom wm_delete_window_;
  // Focus is asked for once, at the box's first exposure.
  bool focus_asked_ = false;
  bool button_down_ = false;  // pressed on OK and not yet released
  // Kept from crossing events, so a held button shows raised while the pointer is away from it.
  bool pointer_on_button_ = false;
};

// Members are built in declaration order, so the error trap is in place before the GC, the font
// and the windows are asked for; destroyed after the destructor's body, it also notes the errors
// of the frees there.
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
  if (font_loaded_) {
    XSetFont(display_, gc_, font_->fid);
  } else {
    // Without "fixed" the box uses the GC's default font, whose description is queried instead.
    font_ = XQueryFont(display_, XGContextFromGC(gc_));
  }
  // With no font at all nothing more is created, and Shown reports false.
  if (font_ == nullptr) return;
  XColor grey{};
  grey.red = grey.green = grey.blue = kFaceGrey;
  // Where the grey cannot be allocated the face stays white.
  if (XAllocColor(display_, DefaultColormap(display_, DefaultScreen(display_)), &grey) != 0) face_pixel_ = grey.pixel;

  const int line_height = font_->ascent + font_->descent;
  const int screen_width = DisplayWidth(display_, DefaultScreen(display_));
  // Eighty of the widest glyphs, but never wider than the screen less four margins, and never
  // narrower than one glyph. E.g. glyphs 6 wide on a 1024-pixel screen: min(480, 976) is 480.
  const int wrap_width =
      std::max<int>(font_->max_bounds.width, std::min(kWrapColumns * font_->max_bounds.width, screen_width - 4 * kMargin));
  lines_ = Lines(font_, CodePoints(box.message), wrap_width);
  ok_ = Glyphs(*font_, U"OK");
  int text_width = 0;
  for (const auto& line : lines_) text_width = std::max(text_width, Width(font_, line));
  const int button_width = std::max(kButtonMinWidth, Width(font_, ok_) + 2 * kButtonPaddingX);
  const int button_height = line_height + 2 * kButtonPaddingY;
  // The widest of the minimum, the text and the button, each with a margin on either side.
  const int width = std::max({kBoxMinWidth, text_width + 2 * kMargin, button_width + 2 * kMargin});
  // Margins above the text, between it and the button, and below the button.
  const int height = kMargin + static_cast<int>(lines_.size()) * line_height + kMargin + button_height + kMargin;
  // OK is centred at the bottom, one margin above the edge.
  button_area_ = {(width - button_width) / 2, height - kMargin - button_height, button_width, button_height};
  const Area area = Placement(display_, parent_, width, height);

  XSetWindowAttributes attributes{};
  attributes.background_pixel = face_pixel_;
  attributes.event_mask = ExposureMask | KeyPressMask | StructureNotifyMask;
  window_ = XCreateWindow(display_, root_, area.x, area.y, static_cast<unsigned>(area.width),
                          static_cast<unsigned>(area.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWBackPixel | CWEventMask, &attributes);
  // The same attributes again, so the button shares the face colour; it takes the pointer events,
  // the box window the keys.
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask;
  button_ = XCreateWindow(display_, window_, button_area_.x, button_area_.y, static_cast<unsigned>(button_width),
                          static_cast<unsigned>(button_height), 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWBackPixel | CWEventMask, &attributes);
  // The properties go on before mapping, so the window manager has them as it places the box.
  SetProperties(box, area);
  XMapWindow(display_, button_);
  XMapRaised(display_, window_);
}

Box::~Box() {
  // Destroying the box window destroys the button within it.
  if (window_ != 0) XDestroyWindow(display_, window_);
  if (font_loaded_) {
    XFreeFont(display_, font_);
  } else if (font_ != nullptr) {
    // XQueryFont's result is freed as font info only, with no font names to free.
    XFreeFontInfo(nullptr, font_, 1);
  }
  XFreeGC(display_, gc_);
}

void Box::SetProperties(const X11MessageBox& box, const Area& area) {
  const std::u32string title = CodePoints(box.title);
  std::string latin1_title = Latin1(title);
  char* title_list[] = {latin1_title.data()};
  XTextProperty name{};
  // When the conversion fails name.value stays null, and the names are left unset below.
  XStringListToTextProperty(title_list, 1, &name);

  // Of a fixed size; placed where the program asks unless the window manager knows better.
  XSizeHints* size = XAllocSizeHints();
  XWMHints* wm = XAllocWMHints();
  XClassHint* class_hint = XAllocClassHint();
  // Both strings live until XSetWMProperties has used them.
  std::string instance(program_invocation_short_name);
  std::string class_name(box.window_class);
  if (size != nullptr) {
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
  // _NET_WM_NAME carries the title's own UTF-8 bytes, unlike the Latin-1 WM_NAME above.
  XChangeProperty(display_, window_, Intern("_NET_WM_NAME"), utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(box.title.data()), static_cast<int>(box.title.size()));
  // Xlib takes format-32 data as longs, so the pid is widened first.
  const long pid = getpid();
  XChangeProperty(display_, window_, Intern("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  const Atom dialog = Intern("_NET_WM_WINDOW_TYPE_DIALOG");
  XChangeProperty(display_, window_, Intern("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dialog), 1);
  // With WM_DELETE_WINDOW, the window manager's close arrives as a ClientMessage, which ClosesBox
  // takes as a dismissal.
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
  // Error() waits for the server to answer every request made so far, the box's creation among
  // them.
  if (font_ == nullptr || window_ == 0) return false;
  return errors_.Error() == Success;
}

// Asked for once the box is on the screen: a window manager that leaves new windows unfocused
// (xfwm4 can) grants a request, and without one the box takes the focus itself.
void Box::TakeFocus() {
  // Set first, so later exposures do not ask again.
  focus_asked_ = true;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = window_;
  request.xclient.message_type = Intern("_NET_ACTIVE_WINDOW");
  request.xclient.format = 32;
  request.xclient.data.l[0] = 1;  // from an application
  request.xclient.data.l[1] = CurrentTime;
  // The window the request comes from, 0 when there is none.
  request.xclient.data.l[2] = static_cast<long>(parent_);
  XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  // Should the box later become unviewable, the focus reverts to its parent.
  XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
  XFlush(display_);
}

void Box::DrawText() {
  XSetForeground(display_, gc_, text_pixel_);
  const int line_height = font_->ascent + font_->descent;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // Baselines one line height apart below the top margin. E.g. ascent 11, descent 2: the second
    // line's baseline is 12 + 13 + 11 = 36.
    XDrawString16(display_, window_, gc_, kMargin, kMargin + static_cast<int>(i) * line_height + font_->ascent,
                  lines_[i].data(), static_cast<int>(lines_[i].size()));
  }
}

void Box::DrawButton() {
  // Sunken only while pressed with the pointer over it; dragged off, it shows raised until the
  // pointer returns.
  const bool sunken = button_down_ && pointer_on_button_;
  const unsigned width = static_cast<unsigned>(button_area_.width);
  const unsigned height = static_cast<unsigned>(button_area_.height);
  // Sunken swaps the face and text colours.
  XSetForeground(display_, gc_, sunken ? text_pixel_ : face_pixel_);
  XFillRectangle(display_, button_, gc_, 0, 0, width, height);
  XSetForeground(display_, gc_, sunken ? face_pixel_ : text_pixel_);
  // The default button: a second frame inside the first.
  XDrawRectangle(display_, button_, gc_, 0, 0, width - 1, height - 1);
  XDrawRectangle(display_, button_, gc_, 2, 2, width - 5, height - 5);
  // OK centred in the button. E.g. a button 75 x 23, text 12 wide, ascent 11, descent 2: x is 31,
  // the baseline (23 - 13) / 2 + 11 = 16.
  const int x = (button_area_.width - Width(font_, ok_)) / 2;
  const int y = (button_area_.height - font_->ascent - font_->descent) / 2 + font_->ascent;
  XDrawString16(display_, button_, gc_, x, y, ok_.data(), static_cast<int>(ok_.size()));
}

bool Box::ClosesBox(const XEvent& event) {
  switch (event.type) {
    case Expose:
      // Only the last exposure of a series redraws, and then the whole of that window.
      if (event.xexpose.count == 0) event.xexpose.window == button_ ? DrawButton() : DrawText();
      // The box's first exposure means it is on the screen, which is when focus is asked for.
      if (!focus_asked_ && event.xexpose.window == window_) TakeFocus();
      return false;
    case KeyPress: {
      // A copy, as XLookupKeysym takes a non-const event.
      XKeyEvent key = event.xkey;
      // Column 0 is the key's unshifted symbol, so modifiers do not change which keys close the
      // box.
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
      // A release counts only after a press of the first button on OK.
      if (event.xbutton.window != button_ || event.xbutton.button != Button1 || !button_down_) return false;
      button_down_ = false;
      const XButtonEvent& button = event.xbutton;
      // Coordinates are the button window's own, so inside runs from 0 up to its size; a release
      // outside only redraws it raised.
      if (button.x >= 0 && button.y >= 0 && button.x < button_area_.width && button.y < button_area_.height) return true;
      DrawButton();
      return false;
    }
    case EnterNotify:
    case LeaveNotify:
      if (event.xcrossing.window == button_) {
        pointer_on_button_ = event.type == EnterNotify;
        // Crossings change the look only while the button is held.
        if (button_down_) DrawButton();
      }
      return false;
    case ClientMessage:
      return event.xclient.message_type == wm_protocols_ &&
             static_cast<Atom>(event.xclient.data.l[0]) == wm_delete_window_;
    case MappingNotify: {
      XMappingEvent mapping = event.xmapping;
      // Keeps XLookupKeysym's table current after the keyboard mapping changes.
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
    // Blocks until the next event; only a closing one ends the loop.
    XNextEvent(display_, &event);
    if (ClosesBox(event)) return;
  }
}

}  // namespace

X11BoxOutcome ShowX11MessageBox(const X11MessageBox& box) {
  // A connection of its own, opened and closed within this call.
  Display* display = XOpenDisplay(nullptr);
  // With no X display the caller is told the box is unavailable.
  if (display == nullptr) return X11BoxOutcome::Unavailable;
  X11BoxOutcome outcome = X11BoxOutcome::Unavailable;
  {
    // Scoped so the box, its windows and its error trap are gone before the display closes.
    Box shown(display, box);
    // A box the server did not fully take is never waited on and counts as unavailable.
    if (shown.Shown()) {
      shown.WaitUntilDismissed();
      outcome = X11BoxOutcome::Dismissed;
    }
  }
  XCloseDisplay(display);
  return outcome;
}

}  // namespace twilk
