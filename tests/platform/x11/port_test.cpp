// The X11 port against an Xvfb of its own: what the window tells the window manager, the table of
// X events to raw inputs (events sent to the window as the server would deliver them), and
// presented pixels read back from the server, through shared memory and through plain requests.
// GoogleTest goes before Xlib, whose macros (None, Bool) would replace its names.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/x11/port.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/x11/test_display.h"
#include "platform/x11/xlib.h"

namespace twilk {
namespace {

// Runs the X11 port against an Xvfb server and checks what that server records. One server is
// started per suite. Each test opens an X11Port window on it, and a separate Xlib connection
// (Peer) reads the window's properties and sends it events, as a window manager or another client
// would. The event table sends each synthetic event followed by a sentinel expose, then drains
// NextInput up to the sentinel, so each case sees only the inputs its own events caused. The
// present tests start their own server with or without MIT-SHM and read the shown pixels back.
// Open must run before Property or TextProperty, which use both port_ and peer_.
constexpr int kWidth = 40;
constexpr int kHeight = 30;

// The window as a form describes it; the port takes nothing from it but the window's own parts.
FormDescription Described(std::string_view title) {
  FormDescription form;
  form.name = "TEST";
  form.title = title;
  // Twips times kTwipsPerPixel gives a client area of kWidth by kHeight pixels at scale 1. Open
  // expects the opened size to be that times the scale: 40x30 at scale 1, 80x60 at scale 2.
  form.client_width_twips = kWidth * kTwipsPerPixel;
  form.client_height_twips = kHeight * kTwipsPerPixel;
  form.scale_mode = ScaleMode::Pixels;
  return form;
}

// Two images, as a decoded .ico would hand them over.
std::vector<IconImage> TestIcon() {
  // Opaque pixels with distinct low bytes, so the icon test can check the order of _NET_WM_ICON's
  // items one by one.
  return {IconImage{2, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004}},
          IconImage{3, 1, {0xFF0000AA, 0xFF0000BB, 0xFF0000CC}}};
}

// Turns each RawInput alternative into the text the event cases list, such as "release primary t9
// at 45,55 in 50x60".
std::string Describe(const RawInput& input) {
  struct Describer {
    std::string operator()(const PointerInput& p) const {
      std::string text = std::string(p.pressed ? "press" : "release") +
                         (p.button == PointerButton::Primary ? " primary" : " other") + " t" + std::to_string(p.time) +
                         " at " + std::to_string(p.x) + "," + std::to_string(p.y);
      // Only inputs carrying a client size get the "in WxH" suffix; in the table's cases that is
      // each release and no press.
      if (p.client) text += " in " + std::to_string(p.client->width) + "x" + std::to_string(p.client->height);
      return text;
    }
    std::string operator()(const KeyInput& k) const {
      // Indexed by the key's enum value, so this relies on the enumerators running Enter, Space,
      // Other from zero.
      const char* names[] = {"Enter", "Space", "Other"};
      return std::string("key ") + names[static_cast<int>(k.key)] + (k.pressed ? " down" : " up") +
             (k.with_command ? " with command" : "");
    }
    std::string operator()(const CancelInput&) const { return "cancel"; }
    std::string operator()(const ExposeInput& e) const {
      return "expose " + std::to_string(e.area.x) + "," + std::to_string(e.area.y) + " " +
             std::to_string(e.area.width) + "x" + std::to_string(e.area.height);
    }
    std::string operator()(const SizeInput& s) const {
      return "size " + std::to_string(s.width) + "x" + std::to_string(s.height);
    }
    std::string operator()(const ScaleInput& s) const { return "scale " + std::to_string(s.device_pixels_per_pixel); }
    std::string operator()(const CloseInput&) const { return "close"; }
  };
  // std::visit calls the overload matching the held alternative; an alternative with no overload
  // here would not compile.
  return std::visit(Describer{}, input);
}

// One connection of the test's own, as a window manager or another client would have.
struct Peer {
  // display is null when the server cannot be reached; Open and the present test assert it before
  // use.
  explicit Peer(const std::string& name) : display(XOpenDisplay(name.c_str())) {}
  ~Peer() {
    if (display != nullptr) XCloseDisplay(display);
  }
  // False for only_if_exists interns the atom if no client has yet, so a lookup never yields None.
  Atom AtomOf(const char* name) const { return XInternAtom(display, name, False); }
  Display* display;
};

class X11PortTest : public ::testing::Test {
 protected:
  // SetUpTestSuite is inherited, so the event-table suite also starts its own server and its
  // teardown deletes it and resets the pointer.
  static void SetUpTestSuite() { server_ = new testing::TestDisplay(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  // Fills display_name from the suite's server over whatever the caller passed, opens the window,
  // and only then connects the peer.
  void Open(int scale = 1, X11PortOptions options = {}) {
    // An empty name means Xvfb never started, and every later call would fail for that reason
    // instead.
    ASSERT_FALSE(server_->name().empty()) << "Xvfb did not start";
    options.display_name = server_->name();
    port_ = std::make_unique<X11Port>(options);
    description_ = Described("FORM TEST \xC3\xBC");
    const auto opened = port_->OpenWindow(description_, scale, icon_);
    ASSERT_TRUE(opened.ok()) << opened.error().description;
    // The opened size is the described client size multiplied by the scale.
    EXPECT_EQ(opened.value().width, kWidth * scale);
    EXPECT_EQ(opened.value().height, kHeight * scale);
    peer_ = std::make_unique<Peer>(server_->name());
    ASSERT_NE(peer_->display, nullptr);
  }

  // The property as the peer reads it: its type and its items (bytes, or 32-bit values).
  std::pair<Atom, std::vector<unsigned long>> Property(const char* name) const {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    // Reads up to 1 << 20 long words from offset 0 of any type, without deleting the property; an
    // absent property leaves type None and no items.
    if (XGetWindowProperty(peer_->display, port_->window(), peer_->AtomOf(name), 0, 1 << 20, False, AnyPropertyType,
                           &type, &format, &count, &left, &data) == Success && data != nullptr) {
      for (unsigned long i = 0; i < count; ++i) {
        // Xlib hands format-32 data over as an array of C long, so 32-bit items are read as
        // unsigned long and masked to their low 32 bits.
        items.push_back(format == 8 ? data[i] : format == 16 ? reinterpret_cast<unsigned short*>(data)[i]
                                                             : reinterpret_cast<unsigned long*>(data)[i] & 0xFFFFFFFFul);
      }
    }
    // Freed whenever Xlib returned data, even if the read was not a Success.
    if (data != nullptr) XFree(data);
    return {type, items};
  }
  std::string TextProperty(const char* name) const {
    std::string text;
    // Meant for 8-bit properties; each item is cut to one char.
    for (unsigned long byte : Property(name).second) text += static_cast<char>(byte);
    return text;
  }

  static testing::TestDisplay* server_;
  std::vector<IconImage> icon_ = TestIcon();
  FormDescription description_;
  std::unique_ptr<X11Port> port_;
  std::unique_ptr<Peer> peer_;
};
testing::TestDisplay* X11PortTest::server_ = nullptr;

TEST_F(X11PortTest, TheWindowTellsTheWindowManagerWhatItIs) {
  // Scale 2 makes the size hints' increments and the icon's enlarged copies show the scale.
  ASSERT_NO_FATAL_FAILURE(Open(2));
  const std::string title = "FORM TEST \xC3\xBC";
  EXPECT_EQ(TextProperty("_NET_WM_NAME"), title);
  EXPECT_EQ(Property("_NET_WM_NAME").first, peer_->AtomOf("UTF8_STRING"));
  EXPECT_EQ(TextProperty("WM_NAME"), title);
  // WM_CLASS holds the instance name then the class, each followed by a NUL byte.
  EXPECT_EQ(TextProperty("WM_CLASS"), std::string(program_invocation_short_name) + '\0' + TWILK_APP_ID + '\0');
  EXPECT_EQ(Property("_NET_WM_PID").second, std::vector<unsigned long>{static_cast<unsigned long>(getpid())});
  char host[256] = {};
  // Passing one byte less than the buffer keeps a terminating zero even if the name is truncated.
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(TextProperty("WM_CLIENT_MACHINE"), host);
  EXPECT_EQ(Property("WM_PROTOCOLS").second,
            (std::vector<unsigned long>{peer_->AtomOf("WM_DELETE_WINDOW"), peer_->AtomOf("_NET_WM_PING")}));
  // Each image, then each enlarged twice: width, height, pixels.
  const unsigned long a = 0xFF000001, b = 0xFF000002, c = 0xFF000003, d = 0xFF000004;
  const unsigned long e = 0xFF0000AA, f = 0xFF0000BB, g = 0xFF0000CC;
  // Each image is doubled pixel by pixel: the 2x2 a b / c d becomes 4x4 with rows a a b b, a a b
  // b, c c d d, c c d d, and the 3x1 becomes 6x2.
  EXPECT_EQ(Property("_NET_WM_ICON").second,
            (std::vector<unsigned long>{2, 2, a, b, c, d,  //
                                        3, 1, e, f, g,     //
                                        4, 4, a, a, b, b, a, a, b, b, c, c, d, d, c, c, d, d,  //
                                        6, 2, e, e, f, f, g, g, e, e, f, f, g, g}));
  // A type of None means the property was never set.
  EXPECT_EQ(Property("_NET_WM_BYPASS_COMPOSITOR").first, static_cast<Atom>(None));

  XSizeHints hints = {};
  long supplied = 0;
  ASSERT_NE(XGetWMNormalHints(peer_->display, port_->window(), &hints, &supplied), 0);
  EXPECT_EQ(hints.flags & (USPosition | PPosition), 0) << "placement is the window manager's";
  // With scale 2 the window resizes in steps of 2 device pixels and no narrower than 2.
  EXPECT_EQ(hints.flags & PResizeInc, PResizeInc);
  EXPECT_EQ(hints.width_inc, 2);
  EXPECT_EQ(hints.height_inc, 2);
  EXPECT_EQ(hints.min_width, 2);

  XWindowAttributes attributes = {};
  ASSERT_NE(XGetWindowAttributes(peer_->display, port_->window(), &attributes), 0);
  EXPECT_EQ(attributes.map_state, IsUnmapped) << "hidden until the first present";
  // NorthWest bit gravity keeps the shown contents at the top left when the server resizes the
  // window.
  EXPECT_EQ(attributes.bit_gravity, NorthWestGravity);
}

// An event as the server delivers it to the port's window, made by the peer.
using EventMaker = std::function<XEvent(Display* display, Window window)>;

// Fields in XButtonEvent order; root and subwindow are 0, the root coordinates repeat x and y, and
// state is empty.
EventMaker Button(int type, unsigned int button, Time time, int x, int y) {
  return [=](Display*, Window window) {
    XEvent event = {};
    event.xbutton = {type, 0, False, nullptr, window, 0, 0, time, x, y, x, y, 0, button, True};
    return event;
  };
}
EventMaker ExposeOf(int x, int y, int width, int height) {
  return [=](Display*, Window window) {
    XEvent event = {};
    event.xexpose = {Expose, 0, False, nullptr, window, x, y, width, height, 0};
    return event;
  };
}
EventMaker Configure(int width, int height) {
  return [=](Display*, Window window) {
    XEvent event = {};
    // Position 10,20 with no border; a size equal to the current one is a move, which the table
    // expects to give no input.
    event.xconfigure = {ConfigureNotify, 0, False, nullptr, window, window, 10, 20, width, height, 0, None, False};
    return event;
  };
}
EventMaker Structure(int type) {
  return [=](Display*, Window window) {
    XEvent event = {};
    // xany fills the fields every event shares; the per-type lines below set the window fields
    // those event types name separately.
    event.xany = {type, 0, False, nullptr, window};
    if (type == UnmapNotify) event.xunmap.event = window;
    if (type == MapNotify) event.xmap.event = window;
    if (type == DestroyNotify) event.xdestroywindow.window = window;
    return event;
  };
}
EventMaker KeyOf(int type, KeySym symbol, unsigned int state) {
  return [=](Display* display, Window window) {
    XEvent event = {};
    // The keycode comes from the server's keymap, so the port must map it back to the keysym. The
    // state carries the modifier bits under test.
    event.xkey = {type, 0, False, nullptr, window, 0, 0, 5, 1, 1, 1, 1, state, XKeysymToKeycode(display, symbol), True};
    return event;
  };
}
// The table shows which mode and detail cancel: Normal or WhileGrabbed focus loss from outside
// does, but Grab, Ungrab, Inferior or FocusIn does not.
EventMaker Focus(int type, int mode, int detail) {
  return [=](Display*, Window window) {
    XEvent event = {};
    event.xfocus = {type, 0, False, nullptr, window, mode, detail};
    return event;
  };
}
EventMaker Leave(int mode) {
  return [=](Display*, Window window) {
    XEvent event = {};
    // Detail NotifyAncestor with the mode under test; only NotifyGrab cancels in the table.
    event.xcrossing = {LeaveNotify, 0, False, nullptr, window, 0, 0, 5, 1, 1, 1, 1, mode, NotifyAncestor, False, False, 0};
    return event;
  };
}
EventMaker Protocol(const char* name) {
  return [=](Display* display, Window window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, name, False));
    // A timestamp the ping test expects the port's answer to carry back unchanged.
    event.xclient.data.l[1] = 1234;
    return event;
  };
}

// The window manager marking the window hidden or not (as a compositing one minimises), told to the
// port by the server's PropertyNotify; the event the case sends after it means nothing.
EventMaker MarkHidden(bool hidden) {
  // Replaces _NET_WM_STATE with HIDDEN and ABOVE, or with ABOVE alone. In the second case the
  // property still exists but no longer says hidden.
  return [=](Display* display, Window window) {
    const Atom states[] = {XInternAtom(display, "_NET_WM_STATE_HIDDEN", False),
                           XInternAtom(display, "_NET_WM_STATE_ABOVE", False)};
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hidden ? states : states + 1), hidden ? 2 : 1);
    // A FocusIn with NotifyNormal and NotifyNonlinear, which the focus cases show gives no input
    // of its own.
    return Focus(FocusIn, NotifyNormal, NotifyNonlinear)(display, window);
  };
}

struct EventCase {
  const char* name;
  std::vector<EventMaker> events;
  std::vector<std::string> inputs;  // exactly these, in order
};

// Combines the port fixture's server and Open with a parameter per event case.
class X11EventTableTest : public X11PortTest, public ::testing::WithParamInterface<EventCase> {};

// The expose that ends each case: whatever the case's events meant comes before it.
constexpr int kSentinel = 31999;

TEST_P(X11EventTableTest, EachEventBecomesItsInputs) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // Each event is read before the next is made, as a window manager's changes come one by one.
  std::vector<std::string> inputs;
  for (const EventMaker& make : GetParam().events) {
    XEvent event = make(peer_->display, port_->window());
    // An empty mask sends it to the window's creator, the port, as the server's own would go.
    ASSERT_NE(XSendEvent(peer_->display, port_->window(), False, 0, &event), 0);
    // x = kSentinel matches no expose that any case sends, so reaching it marks that everything
    // the event caused has been read.
    XEvent sentinel = ExposeOf(kSentinel, 0, 1, 1)(peer_->display, port_->window());
    ASSERT_NE(XSendEvent(peer_->display, port_->window(), False, 0, &sentinel), 0);
    // Both events must reach the server before the port is asked for input.
    XFlush(peer_->display);
    for (;;) {
      const auto input = port_->NextInput();
      ASSERT_TRUE(input.ok()) << input.error().description;
      const auto* expose = std::get_if<ExposeInput>(&input.value());
      // The sentinel itself is not recorded.
      if (expose != nullptr && expose->area.x == kSentinel) break;
      inputs.push_back(Describe(input.value()));
    }
  }
  EXPECT_EQ(inputs, GetParam().inputs);
}

// Among the cases, a release reports the size from the latest Configure before it. A Configure
// while minimised is held back and reported on restore. Restoring needs both the map and the
// cleared hidden state. Wheel buttons 4 to 7 give nothing. Control, Mod1 and Mod4 count as command
// keys, but Lock and Mod2 do not.
INSTANTIATE_TEST_SUITE_P(
    Events, X11EventTableTest,
    ::testing::Values(
        EventCase{"PressAndReleaseKeepTheServersTimeAndPlace",
                  {Button(ButtonPress, Button1, 1000, 5, 6), Button(ButtonRelease, Button1, 1090, 7, 8)},
                  {"press primary t1000 at 5,6", "release primary t1090 at 7,8 in 40x30"}},
        EventCase{"OtherButtons", {Button(ButtonPress, Button3, 7, 1, 2), Button(ButtonRelease, Button2, 8, 1, 2)},
                  {"press other t7 at 1,2", "release other t8 at 1,2 in 40x30"}},
        EventCase{"WheelStepsAreNoPresses",
                  {Button(ButtonPress, 4, 1, 1, 1), Button(ButtonRelease, 5, 2, 1, 1), Button(ButtonPress, 6, 3, 1, 1),
                   Button(ButtonRelease, 7, 4, 1, 1)},
                  {}},
        EventCase{"ExposedRectangle", {ExposeOf(3, 4, 5, 6)}, {"expose 3,4 5x6"}},
        EventCase{"SizesInOrderWithAReleaseJudgedAgainstItsOwn",
                  {Configure(50, 60), Button(ButtonRelease, Button1, 9, 45, 55), Configure(20, 10)},
                  {"size 50x60", "release primary t9 at 45,55 in 50x60", "size 20x10"}},
        EventCase{"AMoveIsNoSize", {Configure(kWidth, kHeight)}, {}},
        EventCase{"MinimisedAndRestored",
                  {Structure(UnmapNotify), Configure(70, 80), Structure(MapNotify)},
                  {"size 0x0", "size 70x80"}},
        EventCase{"HiddenByACompositingWindowManager",
                  {MarkHidden(true), Configure(70, 80), MarkHidden(false), MarkHidden(false)},
                  {"size 0x0", "size 70x80"}},
        EventCase{"HiddenAndUnmappedRestoredOnlyByBoth",
                  {Structure(UnmapNotify), MarkHidden(true), Structure(MapNotify), MarkHidden(false)},
                  {"size 0x0", "size 40x30"}},
        EventCase{"AMapNotMinimisedIsNoSize", {Structure(MapNotify)}, {}},
        EventCase{"EnterAndSpace",
                  {KeyOf(KeyPress, XK_Return, 0), KeyOf(KeyRelease, XK_Return, 0), KeyOf(KeyPress, XK_KP_Enter, 0),
                   KeyOf(KeyPress, XK_space, ShiftMask), KeyOf(KeyRelease, XK_a, 0)},
                  {"key Enter down", "key Enter up", "key Enter down", "key Space down", "key Other up"}},
        EventCase{"CommandKeysHeld",
                  {KeyOf(KeyPress, XK_Return, ControlMask), KeyOf(KeyPress, XK_space, Mod1Mask),
                   KeyOf(KeyPress, XK_Return, Mod4Mask), KeyOf(KeyPress, XK_Return, LockMask | Mod2Mask)},
                  {"key Enter down with command", "key Space down with command", "key Enter down with command",
                   "key Enter down"}},
        EventCase{"FocusLost", {Focus(FocusOut, NotifyNormal, NotifyNonlinear)}, {"cancel"}},
        EventCase{"FocusLostWhileGrabbed", {Focus(FocusOut, NotifyWhileGrabbed, NotifyAncestor)}, {"cancel"}},
        EventCase{"FocusGrabbedOrRegainedOrInside",
                  {Focus(FocusOut, NotifyGrab, NotifyNonlinear), Focus(FocusOut, NotifyUngrab, NotifyNonlinear),
                   Focus(FocusOut, NotifyNormal, NotifyInferior), Focus(FocusIn, NotifyNormal, NotifyNonlinear)},
                  {}},
        EventCase{"PointerTakenByAnotherGrab", {Leave(NotifyGrab)}, {"cancel"}},
        EventCase{"PointerLeavingOrGivenBack", {Leave(NotifyNormal), Leave(NotifyUngrab)}, {}},
        EventCase{"CloseAsked", {Protocol("WM_DELETE_WINDOW")}, {"close"}},
        EventCase{"DestroyedByAnotherClient", {Structure(DestroyNotify)}, {"close"}},
        EventCase{"PingIsNoInput", {Protocol("_NET_WM_PING")}, {}}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

TEST_F(X11PortTest, APingIsAnsweredToTheRootWindow) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const Window root = DefaultRootWindow(peer_->display);
  // Lets the peer receive client messages sent to the root with SubstructureNotify in the mask, as
  // a window manager selecting it would.
  XSelectInput(peer_->display, root, SubstructureNotifyMask);
  XEvent ping = Protocol("_NET_WM_PING")(peer_->display, port_->window());
  ASSERT_NE(XSendEvent(peer_->display, port_->window(), False, 0, &ping), 0);
  XEvent sentinel = ExposeOf(kSentinel, 0, 1, 1)(peer_->display, port_->window());
  ASSERT_NE(XSendEvent(peer_->display, port_->window(), False, 0, &sentinel), 0);
  XFlush(peer_->display);
  // The first input is already the sentinel, because the ping itself gives no input.
  const auto input = port_->NextInput();
  ASSERT_TRUE(input.ok());
  ASSERT_TRUE(std::holds_alternative<ExposeInput>(input.value()));

  // Flushes the port's answer to the server, and the peer's sync then reads what the server queued
  // for the peer.
  XSync(port_->display(), False);  // the answer has reached the server
  XSync(peer_->display, False);
  int answers = 0;
  // Other events the peer gets from the root are skipped; only client messages count as answers.
  while (XPending(peer_->display) > 0) {
    XEvent event;
    XNextEvent(peer_->display, &event);
    if (event.type != ClientMessage) continue;
    ++answers;
    EXPECT_EQ(event.xclient.window, root);
    EXPECT_EQ(static_cast<Atom>(event.xclient.data.l[0]), peer_->AtomOf("_NET_WM_PING"));
    EXPECT_EQ(event.xclient.data.l[1], 1234) << "the ping's own time";
  }
  // Exactly one answer: the port must not answer twice, or send the answer to its own window.
  EXPECT_EQ(answers, 1);
  XSelectInput(peer_->display, root, NoEventMask);
}

// How the port presents: after the first present (a plain put, which shows the window), through
// shared memory unless told not to or the server has none.
struct PresentPath {
  const char* name;
  // False starts Xvfb with "-extension MIT-SHM", which leaves the extension out.
  bool server_has_shared_memory;
  bool asked_for_shared_memory;
  // The expected shares_memory(): true only when the server has the extension and the port was
  // asked to use it.
  bool shares_memory;
};

class X11PresentTest : public ::testing::TestWithParam<PresentPath> {};

std::uint32_t Pattern(int x, int y, std::uint32_t salt) {
  // x*5 goes in the red byte, y*7 in the green and the salt in the blue. For x < 40 and y < 30
  // each stays within a byte (at most 195 and 203), so the salt tells the two drawings apart.
  return (static_cast<std::uint32_t>(x * 5) << 16 | static_cast<std::uint32_t>(y * 7) << 8 | salt) & 0xFFFFFF;
}

TEST_P(X11PresentTest, PresentedRectanglesAreWhatTheServerShows) {
  const PresentPath& path = GetParam();
  testing::TestDisplay server(path.server_has_shared_memory ? std::vector<std::string>{}
                                                            : std::vector<std::string>{"-extension", "MIT-SHM"});
  ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
  X11Port port(X11PortOptions{server.name(), path.asked_for_shared_memory});
  const std::vector<IconImage> icon = TestIcon();
  const auto opened = port.OpenWindow(Described("PRESENT"), 1, icon);
  ASSERT_TRUE(opened.ok()) << opened.error().description;
  Peer peer(server.name());
  ASSERT_NE(peer.display, nullptr);

  auto buffer = PixelBuffer::Create(kWidth, kHeight);
  ASSERT_TRUE(buffer.ok());
  PixelBuffer& pixels = buffer.value();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) pixels.At(x, y) = Pattern(x, y, 0x11);
  }
  const Rect all = pixels.Bounds();
  // The first present is a plain put of the whole buffer, which also maps the window.
  ASSERT_TRUE(port.Present(pixels, std::span<const Rect>(&all, 1)).ok());
  // Then a second drawing, of which only two rectangles (one partly outside) are presented.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) pixels.At(x, y) = Pattern(x, y, 0x99);
  }
  // The second rectangle runs past the 40x30 buffer, so only its inside part, x 30 to 39 and y 25
  // to 29, should change.
  const Rect presented[] = {{3, 4, 5, 6}, {30, 25, 20, 20}};
  ASSERT_TRUE(port.Present(pixels, presented).ok());
  EXPECT_EQ(port.shares_memory(), path.shares_memory);
  // The port's requests must be done before the peer reads the window back.
  XSync(port.display(), False);  // the port's requests are done

  XImage* shown = XGetImage(peer.display, port.window(), 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
  ASSERT_NE(shown, nullptr);
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Pixels in either rectangle should show the second drawing, and every other pixel the
      // first.
      const bool second = presented[0].Contains(x, y) || presented[1].Contains(x, y);
      const std::uint32_t expected = Pattern(x, y, second ? 0x99 : 0x11);
      // The top byte of a read-back pixel is ignored. Only the first five mismatches are reported,
      // but all are counted.
      if ((XGetPixel(shown, x, y) & 0xFFFFFF) != expected && ++wrong <= 5) {
        ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << XGetPixel(shown, x, y) << ", not " << expected;
      }
    }
  }
  XDestroyImage(shown);
  EXPECT_EQ(wrong, 0);

  // A new size takes a new image of that size.
  auto larger = PixelBuffer::Create(kWidth + 10, kHeight + 5, Colour::FromPixel(0x123456));
  ASSERT_TRUE(larger.ok());
  // The peer resizes the window as a window manager would, so the next present needs an image of
  // the new size.
  XResizeWindow(peer.display, port.window(), kWidth + 10, kHeight + 5);
  XSync(peer.display, False);
  const Rect larger_all = larger.value().Bounds();
  ASSERT_TRUE(port.Present(larger.value(), std::span<const Rect>(&larger_all, 1)).ok());
  XSync(port.display(), False);
  // The bottom-right pixel at 49,34 exists only in the larger image, so it shows whether a new
  // image was made.
  XImage* corner = XGetImage(peer.display, port.window(), kWidth + 9, kHeight + 4, 1, 1, AllPlanes, ZPixmap);
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(XGetPixel(corner, 0, 0) & 0xFFFFFF, 0x123456u);
  XDestroyImage(corner);
}

INSTANTIATE_TEST_SUITE_P(Paths, X11PresentTest,
                         ::testing::Values(PresentPath{"SharedMemory", true, true, true},
                                           PresentPath{"PlainRequestsWhenAsked", true, false, false},
                                           PresentPath{"PlainRequestsWithoutTheExtension", false, true, false}),
                         [](const ::testing::TestParamInfo<PresentPath>& info) { return std::string(info.param.name); });

TEST(X11PortWithoutDisplayTest, OpeningTheWindowSaysTheDisplayIsMissing) {
  // Display :31999 is one no server in the tests serves.
  X11Port port(X11PortOptions{":31999", true});
  // With no connection the device scale reads 1.0.
  EXPECT_EQ(port.DeviceScale(), 1.0);
  const std::vector<IconImage> icon = TestIcon();
  const auto opened = port.OpenWindow(Described("NONE"), 1, icon);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().number, error::kDeviceError);
  // The error text names the display that could not be opened.
  EXPECT_NE(opened.error().description.find(":31999"), std::string::npos) << opened.error().description;
}

}  // namespace
}  // namespace twilk
