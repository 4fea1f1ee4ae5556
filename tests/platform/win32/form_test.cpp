// The forms loop on the Win32 port in process, on the test session's display: the window it
// builds, which messages make clicks, what waits for a run, painting from the update region,
// resizing and minimising (live while the frame is dragged), the fatal-error path; and the clock
// it gives the random source.
#include "platform/win32/port.h"
#include "platform/win32/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "app/vestran.h"
#include "forms/form_loop.h"
#include "platform/win32/picture.h"
#include "twilk/assets.h"

namespace twilk {
namespace {

class RecordingReporter final : public FatalErrorReporter {
 public:
  void Show(std::string_view title, std::string_view message, HWND owner) override {
    titles.emplace_back(title);
    messages.emplace_back(message);
    owner_was_window = owner != nullptr && IsWindow(owner);
  }
  std::vector<std::string> titles;
  std::vector<std::string> messages;
  bool owner_was_window = false;
};

// Steps run one per timer tick from inside FormLoop::Run's loop. Timer messages come only once no
// posted message, input or paint is waiting, so each step sees the effects of the one before
// handled, runs included.
class Script {
 public:
  explicit Script(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 10, &Script::Tick);
  }
  ~Script() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  bool finished() const { return next_ == steps_.size(); }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (current_ != nullptr && !current_->finished()) current_->steps_[current_->next_++]();
  }
  static inline Script* current_ = nullptr;
  std::vector<std::function<void()>> steps_;
  std::size_t next_ = 0;
  UINT_PTR timer_ = 0;
};

LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

Colour ShownAt(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF shown = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return Colour(static_cast<std::int32_t>(shown));  // COLORREF is 0x00BBGGRR too
}

class FormTest : public testing::Test {
 protected:
  void SetUp() override {
    auto opened = FormLoop::Open(VestranDescription(), resources_, port_);
    ASSERT_TRUE(opened.ok()) << opened.error().description;
    loop_ = std::move(opened.value());
    auto picture = DecodePicture(assets::PictureJpeg());
    ASSERT_TRUE(picture.ok());
    picture_ = std::move(picture.value());
  }

  HWND window() const { return port_.window(); }
  void Post(UINT message, LPARAM where = 0, WPARAM keys = 0) { PostMessageW(window(), message, keys, where); }
  void Click(int x, int y) {
    Post(WM_LBUTTONDOWN, At(x, y), MK_LBUTTON);
    Post(WM_LBUTTONUP, At(x, y));
  }
  void Close() { Post(WM_CLOSE); }

  // Runs the forms loop over the steps; returns its exit status.
  int RunScript(std::vector<std::function<void()>> steps, const ClickHandler& on_click) {
    Script script(std::move(steps));
    const int status = loop_->Run(on_click);
    EXPECT_TRUE(script.finished());
    return status;
  }

  RecordingReporter reporter_;
  Win32Resources resources_;
  Win32Port port_{reporter_, SW_SHOWNORMAL};
  std::unique_ptr<FormLoop> loop_;
  PixelBuffer picture_;
};

TEST_F(FormTest, BuildsTheDescribedWindowShowingThePicture) {
  RECT client{};
  GetClientRect(window(), &client);
  EXPECT_EQ(client.right, 1016);
  EXPECT_EQ(client.bottom, 741);
  EXPECT_TRUE(IsWindowVisible(window()));
  wchar_t title[64] = {};
  GetWindowTextW(window(), title, 64);
  EXPECT_STREQ(title, L"VESTRAN TWILK");
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window(), GWL_STYLE));
  EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, static_cast<DWORD>(WS_OVERLAPPEDWINDOW));
  EXPECT_TRUE(GetClassLongPtrW(window(), GCL_STYLE) & CS_DBLCLKS);

  for (const auto& [index, side] : {std::pair{GCLP_HICON, 32}, std::pair{GCLP_HICONSM, 16}}) {
    SCOPED_TRACE(side);
    auto icon = reinterpret_cast<HICON>(GetClassLongPtrW(window(), index));
    ICONINFO info{};
    ASSERT_TRUE(icon != nullptr && GetIconInfo(icon, &info));
    BITMAP mask{};
    GetObjectW(info.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, side);
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }

  const PixelBuffer& shown = loop_->surface().pixels();
  ASSERT_EQ(shown.width(), 1016);
  ASSERT_EQ(shown.height(), 741);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1015, 740}, std::pair{500, 300}, std::pair{17, 700}}) {
    EXPECT_EQ(shown.At(x, y), picture_.At(x, y)) << x << "," << y;
    EXPECT_EQ(ShownAt(window(), x, y), picture_.ColourAt(x, y)) << x << "," << y;
  }
}

// A raw input in a few words, the fields a case cares about.
struct Described {
  std::string operator()(const PointerInput& p) const {
    const char* judged = p.judged == DoubleClickJudgement::Second ? " second" : p.judged == DoubleClickJudgement::First ? " first" : "";
    return std::string(p.pressed ? "press " : "release ") + (p.button == PointerButton::Primary ? "primary" : "other") +
           judged + " " + std::to_string(p.x) + "," + std::to_string(p.y);
  }
  std::string operator()(const KeyInput& k) const {
    const char* key = k.key == Key::Enter ? "Enter" : k.key == Key::Space ? "Space" : "other";
    return std::string("key ") + key + (k.pressed ? " down" : " up") + (k.with_command ? " with a command key" : "");
  }
  std::string operator()(const CancelInput&) const { return "cancel"; }
  std::string operator()(const ExposeInput&) const { return "expose"; }
  std::string operator()(const SizeInput&) const { return "size"; }
  std::string operator()(const ScaleInput&) const { return "scale"; }
  std::string operator()(const CloseInput&) const { return "close"; }
};

// Which of the window's messages the port turns into which raw input, read straight from
// NextInput: the rules they then meet are the forms loop's, tested once with its own tests.
TEST_F(FormTest, TranslatesEachMessageIntoItsRawInput) {
  struct Message {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
  };
  const struct {
    const char* what;
    std::vector<Message> messages;
    std::vector<std::string> inputs;
    bool control_held = false;
  } cases[] = {
      {"a press and its release", {{WM_LBUTTONDOWN, MK_LBUTTON, At(10, 11)}, {WM_LBUTTONUP, 0, At(12, 13)}},
       {"press primary first 10,11", "release primary 12,13"}},
      {"a release left of the client area", {{WM_LBUTTONUP, 0, At(-3, 10)}}, {"release primary -3,10"}},
      {"the second press of a double-click", {{WM_LBUTTONDBLCLK, MK_LBUTTON, At(5, 5)}}, {"press primary second 5,5"}},
      {"the other buttons' presses",
       {{WM_RBUTTONDOWN, 0, At(1, 2)}, {WM_MBUTTONDBLCLK, 0, At(3, 4)}, {WM_XBUTTONDOWN, 0, At(5, 6)}},
       {"press other first 1,2", "press other first 3,4", "press other first 5,6"}},
      {"the mouse taken by another window while held",
       {{WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10)}, {WM_CAPTURECHANGED, 0, 0}},
       {"press primary first 10,10", "cancel"}},
      {"the keyboard's focus lost", {{WM_KILLFOCUS, 0, 0}}, {"cancel"}},
      {"Enter, Space and another key",
       {{WM_KEYDOWN, VK_RETURN, 1}, {WM_KEYUP, VK_RETURN, 1}, {WM_KEYDOWN, VK_SPACE, 1}, {WM_KEYDOWN, 'A', 1}},
       {"key Enter down", "key Enter up", "key Space down", "key other down"}},
      {"a held key's repeats", {{WM_KEYDOWN, VK_SPACE, 1}, {WM_KEYDOWN, VK_SPACE, 1 | (1 << 30)}},
       {"key Space down", "key Space down"}},
      {"Enter with Alt", {{WM_SYSKEYDOWN, VK_RETURN, 1 | (1 << 29)}}, {"key Enter down with a command key"}},
      {"Enter with Ctrl", {{WM_KEYDOWN, VK_RETURN, 1}}, {"key Enter down with a command key"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BYTE keyboard[256] = {};
    ASSERT_TRUE(GetKeyboardState(keyboard));
    BYTE with_control[256];
    std::copy(std::begin(keyboard), std::end(keyboard), std::begin(with_control));
    with_control[VK_CONTROL] = 0x80;
    if (c.control_held) {
      ASSERT_TRUE(SetKeyboardState(with_control));
    }
    for (const Message& m : c.messages) Post(m.message, m.lparam, m.wparam);
    // A quit message is the end of the case: it comes as a close, the window left up.
    PostQuitMessage(0);
    std::vector<std::string> inputs;
    for (;;) {
      auto input = port_.NextInput();
      ASSERT_TRUE(input.ok()) << input.error().description;
      const std::string described = std::visit(Described{}, input.value());
      if (described == "close") break;
      if (described != "expose" && described != "size") inputs.push_back(described);
    }
    if (c.control_held) SetKeyboardState(keyboard);
    EXPECT_EQ(inputs, c.inputs);
    ReleaseCapture();
  }
}

TEST_F(FormTest, MessagesArrivingDuringARunAreHandledAfterItAndACloseEndsTheLoopThere) {
  std::vector<bool> window_up_at_start;
  int runs = 0;
  const int status = RunScript({[&] { Click(100, 100); }},
                               [&](DrawingSurface&, RandomSource&) {
                                 window_up_at_start.push_back(IsWindow(window()) != FALSE);
                                 if (++runs == 1) {
                                   // As the user would during the run: a click, the close box,
                                   // another click.
                                   Click(200, 200);
                                   Close();
                                   Click(300, 300);
                                 }
                                 return Status();
                               });
  EXPECT_EQ(status, 0);
  // The click before the close is run; the one behind it goes with the window.
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(window_up_at_start, (std::vector<bool>{true, true}));
  EXPECT_FALSE(IsWindow(window()));
}

TEST_F(FormTest, ShowsDrawingAsItIsDrawnAndRepaintsExactlyTheInvalidPart) {
  const Colour ink = Colour::FromRgb(1, 2, 3);
  const Rect invalid{100, 50, 300, 200};
  std::vector<Colour> shown_during_run;
  const int status = RunScript(
      {[&] { Click(500, 370); },
       [&] {
         const RECT part{invalid.x, invalid.y, invalid.Right(), invalid.Bottom()};
         InvalidateRect(window(), &part, FALSE);
       },
       [&] {
         const PixelBuffer& pixels = loop_->surface().pixels();
         int inside_inked = 0;
         int outside_inked = 0;
         for (int y = 0; y < pixels.height(); ++y) {
           for (int x = 0; x < pixels.width(); ++x) {
             const bool inked = pixels.ColourAt(x, y) == ink;
             if (invalid.Contains(x, y)) {
               inside_inked += inked;
               if (!inked) {
                 ASSERT_EQ(pixels.At(x, y), picture_.At(x, y)) << x << "," << y;
               }
             } else {
               outside_inked += inked;
             }
           }
         }
         EXPECT_EQ(inside_inked, 0);
         EXPECT_GT(outside_inked, 10000);
         // What the window shows is what the surface holds.
         for (const auto& [x, y] : {std::pair{150, 100}, std::pair{399, 249}, std::pair{500, 370 - 120},
                                    std::pair{99, 49}, std::pair{700, 500}}) {
           EXPECT_EQ(ShownAt(window(), x, y), pixels.ColourAt(x, y)) << x << "," << y;
         }
         Close();
       }},
      [&](DrawingSurface& surface, RandomSource&) {
        for (int radius = 1; radius < 600; ++radius) {
          if (Status drawn = surface.DrawCircle(500, 370, static_cast<float>(radius), ink); !drawn.ok()) return drawn;
        }
        shown_during_run.push_back(ShownAt(window(), 500 + 120, 370));
        shown_during_run.push_back(ShownAt(window(), 500, 370 - 250));
        return Status();
      });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(shown_during_run, (std::vector<Colour>{ink, ink}));
}

TEST_F(FormTest, FollowsResizesAndTakesNoClickWhileMinimised) {
  RECT frame{0, 0, 1200, 1000};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window(), GWL_STYLE)), FALSE, 0);
  int runs = 0;
  const int status = RunScript(
      {[&] {
         SetWindowPos(window(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                      SWP_NOMOVE | SWP_NOZORDER);
       },
       [&] {
         const PixelBuffer& pixels = loop_->surface().pixels();
         ASSERT_EQ(pixels.width(), 1200);
         ASSERT_EQ(pixels.height(), 1000);
         for (const auto& [x, y] : {std::pair{1100, 10}, std::pair{10, 960}, std::pair{1199, 999}}) {
           EXPECT_EQ(pixels.ColourAt(x, y), kYellow) << x << "," << y;
           EXPECT_EQ(ShownAt(window(), x, y), kYellow) << x << "," << y;
         }
         EXPECT_EQ(pixels.At(1023, 945), picture_.At(1023, 945));
         ShowWindow(window(), SW_MINIMIZE);
       },
       [&] {
         EXPECT_TRUE(IsIconic(window()));
         EXPECT_EQ(loop_->surface().pixels().width(), 0);
         EXPECT_EQ(loop_->surface().pixels().height(), 0);
         Click(5, 5);
       },
       [&] { ShowWindow(window(), SW_RESTORE); },
       [&] {
         const PixelBuffer& pixels = loop_->surface().pixels();
         EXPECT_EQ(pixels.width(), 1200);
         EXPECT_EQ(pixels.height(), 1000);
         EXPECT_EQ(ShownAt(window(), 10, 10), picture_.ColourAt(10, 10));
         EXPECT_EQ(ShownAt(window(), 1100, 10), kYellow);
         Close();
       }},
      [&](DrawingSurface&, RandomSource&) {
        ++runs;
        return Status();
      });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(runs, 0);
}

TEST_F(FormTest, RepaintsAndFollowsSizesAtOnceWhileTheFrameIsDragged) {
  // While the user drags the frame, the system's own loop runs inside the message being handled,
  // and nothing returns to the forms loop until the drag ends: as here, inside one step.
  const Colour ink = Colour::FromRgb(1, 2, 3);
  RECT frame{0, 0, 1100, 800};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window(), GWL_STYLE)), FALSE, 0);
  const int status = RunScript(
      {[&] { Click(500, 370); },
       [&] {
         SendMessageW(window(), WM_ENTERSIZEMOVE, 0, 0);
         const RECT part{100, 50, 300, 200};
         InvalidateRect(window(), &part, FALSE);
         UpdateWindow(window());
         const PixelBuffer& pixels = loop_->surface().pixels();
         EXPECT_EQ(pixels.At(150, 100), picture_.At(150, 100));
         EXPECT_EQ(ShownAt(window(), 150, 100), picture_.ColourAt(150, 100));
         EXPECT_EQ(ShownAt(window(), 500 + 120, 370), ink);  // outside the part: still the drawing

         SetWindowPos(window(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                      SWP_NOMOVE | SWP_NOZORDER);
         EXPECT_EQ(loop_->surface().pixels().width(), 1100);
         EXPECT_EQ(loop_->surface().pixels().height(), 800);
         EXPECT_EQ(ShownAt(window(), 1050, 10), kYellow);
         SendMessageW(window(), WM_EXITSIZEMOVE, 0, 0);
         Close();
       }},
      [&](DrawingSurface& surface, RandomSource&) {
        for (int radius = 1; radius < 600; ++radius) {
          if (Status drawn = surface.DrawCircle(500, 370, static_cast<float>(radius), ink); !drawn.ok()) return drawn;
        }
        return Status();
      });
  EXPECT_EQ(status, 0);
}

// The window moved to a 192 dpi monitor and back, as the system tells it (WM_DPICHANGED, with the
// frame it suggests): each pixel is shown as a 2 x 2 block, clicks land on the pixel they cover,
// and the surface keeps its size in pixels. While the frame is dragged it happens at once. The
// window is sized first so that it fits on the session's screen at either scale, a device pixel
// wider than whole blocks at 192 dpi, where the frame suggested keeps that size: the column no
// pixel covers shows the form's back colour as the scale changes, though nothing was exposed.
class DpiChangeTest : public FormTest, public testing::WithParamInterface<bool> {};

TEST_P(DpiChangeTest, ShowsEachPixelAsABlockOnA192DpiMonitorAndFollowsTheWindowBack) {
  const Colour ink = Colour::FromRgb(1, 2, 3);
  const bool dragging = GetParam();
  constexpr int kWidth = 600;
  constexpr int kHeight = 400;
  // The suggested frame around a client area of the given size, with the window's own frame.
  const auto suggested = [&](int width, int height) {
    RECT outer{};
    RECT client{};
    GetWindowRect(window(), &outer);
    GetClientRect(window(), &client);
    return RECT{outer.left, outer.top, outer.right + width - client.right, outer.bottom + height - client.bottom};
  };
  const auto move_to = [&](UINT dpi, RECT frame) {
    if (dragging) SendMessageW(window(), WM_ENTERSIZEMOVE, 0, 0);
    SendMessageW(window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&frame));
  };
  // The client area is `width` x `height` device pixels, each pixel shown as a block of `scale`.
  const auto expect_blocks = [&](int scale, int width, int height) {
    RECT client{};
    GetClientRect(window(), &client);
    EXPECT_EQ(client.right, width);
    EXPECT_EQ(client.bottom, height);
    const PixelBuffer& pixels = loop_->surface().pixels();
    EXPECT_EQ(pixels.width(), width / scale);
    EXPECT_EQ(pixels.height(), height / scale);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{17, 300}, std::pair{480, 350}}) {
      for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{scale - 1, scale - 1}}) {
        EXPECT_EQ(ShownAt(window(), x * scale + dx, y * scale + dy), picture_.ColourAt(x, y)) << x << "," << y;
      }
    }
  };
  int runs = 0;
  const int status = RunScript(
      {[&] {
         const RECT smaller = suggested(2 * kWidth + 1, 2 * kHeight);
         SetWindowPos(window(), nullptr, 0, 0, smaller.right - smaller.left, smaller.bottom - smaller.top,
                      SWP_NOMOVE | SWP_NOZORDER);
       },
       [&] {
         expect_blocks(1, 2 * kWidth + 1, 2 * kHeight);
         move_to(192, suggested(2 * kWidth + 1, 2 * kHeight));
         if (dragging) {
           expect_blocks(2, 2 * kWidth + 1, 2 * kHeight);
           SendMessageW(window(), WM_EXITSIZEMOVE, 0, 0);
         }
       },
       [&] {
         expect_blocks(2, 2 * kWidth + 1, 2 * kHeight);
         for (const int y : {0, 2 * kHeight - 1}) {
           EXPECT_EQ(ShownAt(window(), 2 * kWidth, y), VestranDescription().back_colour) << y;
         }
         // The last device pixel of the last pixel's block is inside; the column beyond it is not.
         Click(2 * kWidth, 10);
         Click(2 * kWidth - 1, 2 * kHeight - 1);
       },
       [&] {
         EXPECT_EQ(runs, 1);
         // The circle of radius 40 around (300, 200) crosses pixel (340, 200): its whole block.
         for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
           EXPECT_EQ(ShownAt(window(), 680 + dx, 400 + dy), ink);
         }
         EXPECT_NE(ShownAt(window(), 682, 400), ink);
         move_to(96, suggested(kWidth, kHeight));
         if (dragging) SendMessageW(window(), WM_EXITSIZEMOVE, 0, 0);
       },
       [&] {
         expect_blocks(1, kWidth, kHeight);
         Close();
       }},
      [&](DrawingSurface& surface, RandomSource&) {
        ++runs;
        return surface.DrawCircle(300, 200, 40.0f, ink);
      });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(runs, 1);
}

INSTANTIATE_TEST_SUITE_P(Queued, DpiChangeTest, testing::Values(false));
INSTANTIATE_TEST_SUITE_P(WhileTheFrameIsDragged, DpiChangeTest, testing::Values(true));

TEST_F(FormTest, AnErrorFromTheHandlerIsReportedOverTheWindowAndEndsTheProgramWithStatus1) {
  int runs = 0;
  const int status = RunScript({[&] {
                                  Click(10, 10);
                                  Click(20, 20);
                                }},
                               [&](DrawingSurface&, RandomSource&) {
                                 ++runs;
                                 return Status(error::Overflow());
                               });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(reporter_.titles, std::vector<std::string>{"VESTRAN TWILK"});
  EXPECT_EQ(reporter_.messages, std::vector<std::string>{"Run-time error '6':\n\nOverflow"});
  EXPECT_TRUE(reporter_.owner_was_window);
}

TEST(RunFormTest, AStartUpFailureIsReportedWithoutAWindowAndGivesStatus1) {
  static constexpr std::uint8_t kNoPicture[] = {'n', 'o', 'n', 'e'};
  FormDescription description = VestranDescription();
  description.picture = kNoPicture;
  RecordingReporter reporter;
  Win32Resources resources;
  Win32Port port(reporter);
  int runs = 0;
  const int status = RunForm(description, resources, port, [&](DrawingSurface&, RandomSource&) {
    ++runs;
    return Status();
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(runs, 0);
  ASSERT_EQ(reporter.messages.size(), 1u);
  EXPECT_EQ(reporter.titles[0], "VESTRAN TWILK");
  EXPECT_EQ(reporter.messages[0].rfind("Run-time error '481':\n\nInvalid picture", 0), 0u) << reporter.messages[0];
  EXPECT_FALSE(reporter.owner_was_window);
}

TEST(FileTimeClockTest, ReadsTheSameTimeOfDayAsTheStandardClock) {
  constexpr std::int64_t kDay = 86400LL * 1'000'000'000LL;
  FileTimeClock file_time;
  const std::int64_t first = file_time.NanosecondsSinceMidnight();
  // The standard clock counts from 1970-01-01, a midnight (UTC) as well.
  const std::int64_t reference =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count() %
      kDay;
  EXPECT_GE(first, 0);
  EXPECT_LT(first, kDay);
  // Apart by the time between the two reads, across midnight as well.
  const std::int64_t apart = std::llabs(reference - first);
  EXPECT_LT(std::min(apart, kDay - apart), 1'000'000'000LL);

  std::int64_t later = first;
  for (int i = 0; i < 10'000'000 && later == first; ++i) later = file_time.NanosecondsSinceMidnight();
  EXPECT_NE(later, first);
}

}  // namespace
}  // namespace twilk
