// The forms runtime in process, on SDL's offscreen video driver, with events pushed into SDL's
// queue as the window system would deliver them and fake click handlers.
#include "platform/sdl/sdl_form.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "animation/on_click.h"
#include "platform/sdl/test_form.h"
#include "support/printers.h"
#include "twilk/assets.h"

namespace twilk {
namespace {

// Client-area size in pixels of the test form; window, surface and full-screen comparisons all use
// it.
constexpr int kWidth = testing::kFormWidth;
constexpr int kHeight = testing::kFormHeight;
// The colour the tests draw with and then look for on screen.
constexpr Colour kCircleColour = Colour::FromRgb(0x12, 0x34, 0x56);

// What the window shows at a pixel, as the core's 0x00BBGGRR colour.
Colour ShownAt(SDL_Window* window, int x, int y) {
  // Reads the window's framebuffer rather than the form's surface, so it checks what was actually
  // presented.
  SDL_Surface* shown = SDL_GetWindowSurface(window);
  EXPECT_NE(shown, nullptr) << SDL_GetError();
  // Rows are addressed by pitch, which can be wider than width times bytes per pixel.
  const auto* row = static_cast<const std::uint8_t*>(shown->pixels) + y * shown->pitch;
  std::uint32_t pixel = 0;
  // Only BytesPerPixel bytes are copied into the zeroed word, so narrower framebuffer formats read
  // correctly; SDL_GetRGB then decodes them with the framebuffer's own format.
  std::memcpy(&pixel, row + x * shown->format->BytesPerPixel, shown->format->BytesPerPixel);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(pixel, shown->format, &r, &g, &b);
  return Colour::FromRgb(r, g, b);
}

// SDL_PushEvent returns 1 once the event is queued; a failed ASSERT here returns only from this
// helper, not from the test.
void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

// Builds a left-button event addressed to the window by its ID, with state matching the type and
// coordinates in window pixels.
void PushButton(SDL_Window* window, Uint32 type, int x, int y) {
  SDL_Event event = {};
  event.button.type = type;
  event.button.windowID = SDL_GetWindowID(window);
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.button.x = x;
  event.button.y = y;
  Push(event);
}

// Pushed events are stamped when pushed, so clicks pushed in quick succession pair up as
// double-clicks unless they are a few pixels apart.
void PushClick(SDL_Window* window, int x, int y) {
  // Press then release at the same point, which is what the loop treats as one click.
  PushButton(window, SDL_MOUSEBUTTONDOWN, x, y);
  PushButton(window, SDL_MOUSEBUTTONUP, x, y);
}

// data1 and data2 carry the new width and height for size events and stay zero for the others.
void PushWindowEvent(SDL_Window* window, SDL_WindowEventID id, int data1 = 0, int data2 = 0) {
  SDL_Event event = {};
  event.window.type = SDL_WINDOWEVENT;
  event.window.windowID = SDL_GetWindowID(window);
  event.window.event = static_cast<Uint8>(id);
  event.window.data1 = data1;
  event.window.data2 = data2;
  Push(event);
}

void PushClose(SDL_Window* window) { PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE); }

// One message box as the fatal path would show it.
struct Shown {
  std::string title;
  std::string message;
  SDL_Window* parent;
};

// Records each message box instead of showing it; the icon is ignored.
class RecordingReporter final : public FatalErrorReporter {
 public:
  void Show(std::string_view title, std::string_view message, SDL_Window* parent, std::span<const IconImage>) override {
    shown.push_back({std::string(title), std::string(message), parent});
  }
  std::vector<Shown> shown;
};

// Plays one step per call, in order, and checks that no call starts inside another.
class ScriptedHandler {
 public:
  using Step = std::function<Status(DrawingSurface&)>;
  // Step i receives the surface of the i-th run and returns that run's status.
  explicit ScriptedHandler(std::vector<Step> steps) : steps_(std::move(steps)) {}

  // The lambda captures this, so the ScriptedHandler must outlive every Run it is given to.
  ClickHandler AsHandler() {
    return [this](DrawingSurface& surface, RandomSource&) -> Status {
      // running_ is still set only if the loop dispatches a click while a step is on the stack,
      // which is what this check catches.
      EXPECT_FALSE(running_) << "a click was handled inside a run";
      EXPECT_LT(calls, steps_.size()) << "more runs than expected";
      // A surplus call fails the expectation above but returns OK, so the loop keeps going and no
      // step past the end is indexed.
      if (calls >= steps_.size()) return {};
      running_ = true;
      Status status = steps_[calls](surface);
      running_ = false;
      // Incremented after the step returns, so inside step i calls still equals i.
      ++calls;
      return status;
    };
  }
  // Number of steps that have finished.
  std::size_t calls = 0;

 private:
  std::vector<Step> steps_;
  bool running_ = false;
};

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These tests inject SDL events; on X11 the runtime would read X's own instead.
    ASSERT_EQ(setenv("SDL_VIDEODRIVER", "offscreen", 1), 0);
    // SDL_Quit in TearDown balances this for every test.
    ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
    picture_ = testing::PictureBmp();
    // An empty result means PictureBmp could not build or save the picture.
    ASSERT_FALSE(picture_.empty()) << SDL_GetError();
    // CreateForm and the startup tests read this; the startup tests spoil it first.
    description_ = testing::TestFormDescription("FORM TEST", picture_);
  }
  void TearDown() override {
    // The form is destroyed before SDL_Quit so its window and surfaces are freed while SDL is
    // still running.
    form_.reset();
    SDL_Quit();
  }

  // A failed ASSERT here returns only from CreateForm and leaves form_ null.
  void CreateForm() {
    auto form = testing::Form::Create(description_);
    ASSERT_TRUE(form.ok()) << form.error().description;
    form_ = std::move(form.value());
  }
  SDL_Window* window() const { return form_->window(); }
  // The fixture's reporter is passed in so each message box lands in reporter_.shown.
  int Run(ScriptedHandler& handler) { return form_->Run(handler.AsHandler(), reporter_); }

  // What the window shows where nothing has been drawn.
  static Colour Untouched(int x, int y) {
    // Inside the picture's rectangle the picture's pixel, elsewhere the yellow background.
    return Colour::FromPixel(testing::UntouchedPixel(x, y));
  }

  std::vector<std::uint8_t> picture_;
  FormDescription description_;
  std::unique_ptr<testing::Form> form_;
  RecordingReporter reporter_;
};

TEST_F(FormTest, WindowIsBuiltFromTheDescription) {
  CreateForm();
  EXPECT_STREQ(SDL_GetWindowTitle(window()), "FORM TEST");
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window(), &width, &height);
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kHeight);
  EXPECT_TRUE(SDL_GetWindowFlags(window()) & SDL_WINDOW_RESIZABLE);
  EXPECT_TRUE(SDL_GetWindowFlags(window()) & SDL_WINDOW_SHOWN);
  // The picture at the top-left, the background colour beyond it, in the surface and on screen.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{15, 11}, std::pair{16, 5}, std::pair{3, 12}, std::pair{39, 29}}) {
    SCOPED_TRACE(::testing::Message() << x << "," << y);
    // Checks both the form's own surface and what the window presents.
    EXPECT_EQ(form_->surface().pixels().ColourAt(x, y), Untouched(x, y));
    EXPECT_EQ(ShownAt(window(), x, y), Untouched(x, y));
  }
}

TEST_F(FormTest, ClickRunsTheHandlerOnceAndCloseEndsTheLoop) {
  CreateForm();
  ScriptedHandler handler({[](DrawingSurface&) { return Status(); }});
  // Events queued before Run are handled in order once the loop starts; the close makes Run return
  // 0.
  PushClick(window(), 5, 5);
  PushClose(window());
  EXPECT_EQ(Run(handler), 0);
  EXPECT_EQ(handler.calls, 1u);
}

TEST_F(FormTest, DoubleClickRunsOnce) {
  CreateForm();
  ScriptedHandler handler({[](DrawingSurface&) { return Status(); }});
  PushClick(window(), 5, 5);
  // One pixel from the first click, so the pair counts as a double-click and the handler runs
  // once.
  PushClick(window(), 6, 5);
  PushClose(window());
  EXPECT_EQ(Run(handler), 0);
  EXPECT_EQ(handler.calls, 1u);
}

TEST_F(FormTest, ReleaseOutsideTheClientAreaIsNoClick) {
  CreateForm();
  ScriptedHandler handler({});
  PushButton(window(), SDL_MOUSEBUTTONDOWN, 5, 5);
  // The release lies beyond the client width, so press and release make no click; a handler with
  // no steps would fail on any call.
  PushButton(window(), SDL_MOUSEBUTTONUP, kWidth + 10, 5);
  PushClose(window());
  EXPECT_EQ(Run(handler), 0);
  EXPECT_EQ(handler.calls, 0u);
}

TEST_F(FormTest, ClickDuringARunIsHandledAfterIt) {
  CreateForm();
  ScriptedHandler handler({
      [&](DrawingSurface& surface) {
        // Queued while the step runs; the loop must wait until the step returns before handling
        // it, otherwise running_ trips. Being far from (5,5), it does not pair with the first
        // click as a double-click.
        PushClick(window(), 20, 20);
        return surface.DrawCircle(10, 10, 3, kCircleColour);
      },
      [&](DrawingSurface&) {
        // The second run ends the loop by queueing a close.
        PushClose(window());
        return Status();
      },
  });
  PushClick(window(), 5, 5);
  EXPECT_EQ(Run(handler), 0);
  EXPECT_EQ(handler.calls, 2u);
}

TEST_F(FormTest, CloseDuringARunTakesEffectAfterItAndLaterClicksDoNothing) {
  CreateForm();
  bool finished = false;
  ScriptedHandler handler({[&](DrawingSurface& surface) {
    // The close is queued ahead of the click, so once this run ends the loop stops before the
    // click; handling it would make a second call the script has no step for.
    PushClose(window());
    PushClick(window(), 20, 20);
    Status drawn = surface.DrawCircle(10, 10, 3, kCircleColour);
    finished = true;
    return drawn;
  }});
  PushClick(window(), 5, 5);
  EXPECT_EQ(Run(handler), 0);
  EXPECT_TRUE(finished);
  EXPECT_EQ(handler.calls, 1u);
}

TEST_F(FormTest, DrawingIsShownAsDrawnAndAnExposeRepaintsIt) {
  CreateForm();
  // The circle's rightmost pixel: over the picture and over the background.
  const std::pair<int, int> over_picture{8, 5};
  const std::pair<int, int> over_background{30, 20};
  ScriptedHandler handler({
      [&](DrawingSurface& surface) -> Status {
        for (const auto& [x, y] : {over_picture, over_background}) {
          if (Status drawn = surface.DrawCircle(static_cast<float>(x - 3), static_cast<float>(y), 3, kCircleColour);
              !drawn.ok()) {
            return drawn;
          }
          // On screen before the run is over.
          EXPECT_EQ(ShownAt(window(), x, y), kCircleColour);
        }
        // The expose and the click are queued during the run and handled after it, in that order.
        PushWindowEvent(window(), SDL_WINDOWEVENT_EXPOSED);
        PushClick(window(), 20, 20);
        return {};
      },
      [&](DrawingSurface& surface) {
        for (const auto& [x, y] : {over_picture, over_background}) {
          // Reading the surface back shows that the repaint restored the surface itself, not only
          // the screen.
          EXPECT_EQ(surface.ColourAt(static_cast<float>(x), static_cast<float>(y)).value(), Untouched(x, y));
          EXPECT_EQ(ShownAt(window(), x, y), Untouched(x, y));
        }
        PushClose(window());
        return Status();
      },
  });
  PushClick(window(), 5, 5);
  EXPECT_EQ(Run(handler), 0);
  EXPECT_EQ(handler.calls, 2u);
}

TEST_F(FormTest, ResizeIsSeenByTheNextRun) {
  CreateForm();
  constexpr int kWider = 70;
  constexpr int kTaller = 50;
  ScriptedHandler handler({
      [&](DrawingSurface& surface) -> Status {
        if (Status drawn = surface.DrawCircle(10, 10, 3, kCircleColour); !drawn.ok()) return drawn;
        // The window changes size during the run; its size event stays queued until the run ends.
        SDL_SetWindowSize(window(), kWider, kTaller);
        // The surface keeps its old width until the loop handles the size event between runs.
        EXPECT_EQ(surface.SurfaceWidth().value(), kWidth) << "resized during the run";
        PushClick(window(), 20, 20);
        return {};
      },
      [&](DrawingSurface& surface) {
        EXPECT_EQ(surface.SurfaceWidth().value(), kWider);
        EXPECT_EQ(surface.SurfaceHeight().value(), kTaller);
        // What was drawn inside the old area stays; the new area shows the background.
        EXPECT_EQ(ShownAt(window(), 13, 10), kCircleColour);
        // The bottom-right pixel of the enlarged area lies outside both the old area and the
        // picture.
        EXPECT_EQ(ShownAt(window(), kWider - 1, kTaller - 1), kYellow);
        EXPECT_EQ(surface.ColourAt(kWider - 1, kTaller - 1).value(), kYellow);
        PushClose(window());
        return Status();
      },
  });
  PushClick(window(), 5, 5);
  EXPECT_EQ(Run(handler), 0);
  EXPECT_EQ(handler.calls, 2u);
}

// A window event with its size data that leaves the client area with no pixels.
struct NoAreaCase {
  std::string name;
  SDL_WindowEventID event;
  int width;
  int height;
};

class FormNoAreaTest : public FormTest, public ::testing::WithParamInterface<NoAreaCase> {};

// The real animation on a client area with no pixels: it samples nothing, draws nothing and ends.
TEST_P(FormNoAreaTest, ClickRunsTheAnimationWithoutFault) {
  CreateForm();
  std::optional<Result<RunSummary>> run;
  // Starts at -1 so that a 0 afterwards proves the handler ran and saw no height.
  float seen_height = -1;
  // Either minimised (0 by 0) or resized to the full width with zero height.
  PushWindowEvent(window(), GetParam().event, GetParam().width, GetParam().height);
  PushClick(window(), 5, 5);
  PushClose(window());
  const int status = form_->Run(
      [&](DrawingSurface& surface, RandomSource& random) {
        seen_height = surface.SurfaceHeight().value();
        // Kept so the test can check the animation's own result as well as the status the loop
        // gets.
        run = OnClick(surface, random);
        return run->status();
      },
      reporter_);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(seen_height, 0);
  ASSERT_TRUE(run.has_value());
  EXPECT_TRUE(run->ok());
}

// Each case's name becomes the test's name.
INSTANTIATE_TEST_SUITE_P(Windows, FormNoAreaTest,
                         ::testing::Values(NoAreaCase{"Minimised", SDL_WINDOWEVENT_MINIMIZED, 0, 0},
                                           NoAreaCase{"NoHeight", SDL_WINDOWEVENT_SIZE_CHANGED, kWidth, 0}),
                         [](const auto& info) { return info.param.name; });

TEST_F(FormTest, RestoreAfterMinimiseGivesTheAreaBack) {
  CreateForm();
  ScriptedHandler handler({[&](DrawingSurface& surface) {
    EXPECT_EQ(surface.SurfaceWidth().value(), kWidth);
    EXPECT_EQ(surface.SurfaceHeight().value(), kHeight);
    return Status();
  }});
  // Minimise and restore are both handled before the click, so the run must see the full size
  // again.
  PushWindowEvent(window(), SDL_WINDOWEVENT_MINIMIZED);
  PushWindowEvent(window(), SDL_WINDOWEVENT_RESTORED);
  PushClick(window(), 5, 5);
  PushClose(window());
  EXPECT_EQ(Run(handler), 0);
  EXPECT_EQ(handler.calls, 1u);
}

TEST_F(FormTest, ASizeRoundTripDuringARunLeavesTheWindowShowingTheSurface) {
  CreateForm();
  ScriptedHandler handler({[&](DrawingSurface& surface) -> Status {
    if (Status drawn = surface.DrawCircle(10, 10, 4, kCircleColour); !drawn.ok()) return drawn;
    // Each change of size drops SDL's framebuffer; only the last size event stays queued.
    SDL_SetWindowSize(window(), kWidth + 20, kHeight + 15);
    // Back to the original size, so the rebuilt framebuffer matches the surface's size once more.
    SDL_SetWindowSize(window(), kWidth, kHeight);
    PushClose(window());
    return {};
  }});
  PushClick(window(), 5, 5);
  ASSERT_EQ(Run(handler), 0);
  // Every pixel the window presents must equal the surface, so the loop has to present again after
  // the last framebuffer change.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      ASSERT_EQ(ShownAt(window(), x, y), form_->surface().pixels().ColourAt(x, y)) << x << "," << y;
    }
  }
}

TEST_F(FormTest, HandlerErrorIsReportedAndEndsTheProgram) {
  CreateForm();
  ScriptedHandler handler({[&](DrawingSurface&) -> Status {
    PushClick(window(), 20, 20);
    // Overflow is reported as run-time error 6; the click queued above is never handled because
    // the error ends the loop.
    return error::Overflow();
  }});
  PushClick(window(), 5, 5);
  EXPECT_EQ(Run(handler), 1);
  EXPECT_EQ(handler.calls, 1u);
  ASSERT_EQ(reporter_.shown.size(), 1u);
  EXPECT_EQ(reporter_.shown[0].title, "FORM TEST");
  EXPECT_EQ(reporter_.shown[0].message, "Run-time error '6':\n\nOverflow");
  // The box takes the form's title and the form's window as its parent.
  EXPECT_EQ(reporter_.shown[0].parent, window());
}

TEST_F(FormTest, ResizeBeyondMemoryIsReportedAndEndsTheProgram) {
  CreateForm();
  ScriptedHandler handler({});
  // A client area of a million by a million pixels cannot be allocated, so handling this event
  // takes the fatal path with error 7 before the click is reached; no close is queued.
  PushWindowEvent(window(), SDL_WINDOWEVENT_SIZE_CHANGED, 1'000'000, 1'000'000);
  PushClick(window(), 5, 5);
  EXPECT_EQ(Run(handler), 1);
  EXPECT_EQ(handler.calls, 0u);
  ASSERT_EQ(reporter_.shown.size(), 1u);
  EXPECT_EQ(reporter_.shown[0].message, "Run-time error '7':\n\nOut of memory");
}

// Passes every call through to the window's surface, except that the nth call of one operation
// fails (or, for the width, reports a width no arithmetic can use). It notes any call after that.
class FailingSurface final : public DrawingSurface {
 public:
  // NanWidth does not fail a call: it makes the nth width call return NaN instead.
  enum class Op { SurfaceWidth, SurfaceHeight, ColourAt, DrawCircle, PrintText, NanWidth };

  // inner is not owned and must outlive this surface; nth counts calls of op from 1.
  FailingSurface(DrawingSurface& inner, Op op, int nth) : inner_(&inner), op_(op), nth_(nth) {}

  Result<float> SurfaceWidth() override {
    if (Fails(Op::SurfaceWidth)) return Failure();
    // NaN comes back as a value, not a failure; the loop reports it as error 5.
    if (Fails(Op::NanWidth)) return NAN;
    return inner_->SurfaceWidth();
  }
  Result<float> SurfaceHeight() override {
    if (Fails(Op::SurfaceHeight)) return Failure();
    return inner_->SurfaceHeight();
  }
  Result<Colour> ColourAt(float x, float y) override {
    if (Fails(Op::ColourAt)) return Failure();
    return inner_->ColourAt(x, y);
  }
  Status DrawCircle(float cx, float cy, float radius, Colour colour) override {
    if (Fails(Op::DrawCircle)) return Failure();
    // Only circles that pass through are counted, so the failing call is not.
    ++circles_drawn;
    return inner_->DrawCircle(cx, cy, radius, colour);
  }
  Status PrintText(std::string_view text, TextEnding ending) override {
    if (Fails(Op::PrintText)) return Failure();
    return inner_->PrintText(text, ending);
  }
  // Width of text and print position never fail and are not counted after a failure.
  Result<float> TextWidth(std::string_view text) override { return inner_->TextWidth(text); }
  PrintPosition CurrentPrintPosition() const override { return inner_->CurrentPrintPosition(); }

  // Error 57, which the loop reports as kDeviceErrorMessage.
  static RunError Failure() { return {57, "Device I/O error"}; }
  int circles_drawn = 0;
  // Calls of the failable operations made after the failure; the animation should make none.
  int calls_after_failure = 0;

 private:
  // Every operation asks first: a width call asks twice, once as itself and once as NanWidth.
  bool Fails(Op op) {
    // The NanWidth ask is left out so that a width call after the failure counts once, not twice.
    if (failed_ && op != Op::NanWidth) ++calls_after_failure;
    // count_ counts only calls of op_ and stops once one has failed. With op SurfaceWidth and nth
    // 4, the first three width calls pass through and the fourth fails; every later call passes
    // through again.
    if (failed_ || op != op_ || ++count_ != nth_) return false;
    failed_ = true;
    return true;
  }

  DrawingSurface* inner_;
  Op op_;
  int nth_;
  int count_ = 0;
  bool failed_ = false;
};

struct FailureCase {
  std::string name;
  FailingSurface::Op op;
  int nth;
  // DrawCircle calls that pass through before the failure.
  int circles;  // drawn before the failure
  std::string message;
};

class FormFailureTest : public FormTest, public ::testing::WithParamInterface<FailureCase> {};

// The real animation in the window: whichever operation fails, the run stops at once, everything
// drawn until then is on screen, nothing more is drawn, and the error ends the program through the
// message box with exit status 1.
TEST_P(FormFailureTest, TheRunStopsAtOnceAndTheErrorEndsTheProgram) {
  CreateForm();
  const FailureCase& c = GetParam();
  // Optional because the FailingSurface can only wrap the window's surface once the handler
  // receives it.
  std::optional<FailingSurface> failing;
  int runs = 0;
  const ClickHandler handler = [&](DrawingSurface& surface, RandomSource& random) -> Status {
    ++runs;
    // A fresh wrapper for each run, so its counts cover a single run.
    failing.emplace(surface, c.op, c.nth);
    return OnClick(*failing, random).status();
  };
  PushClick(window(), 5, 5);
  PushClick(window(), 20, 20);  // never handled: the program ends first
  EXPECT_EQ(form_->Run(handler, reporter_), 1);
  EXPECT_EQ(runs, 1);
  ASSERT_TRUE(failing);
  EXPECT_EQ(failing->circles_drawn, c.circles);
  // The animation must stop at the first failure without touching the surface again.
  EXPECT_EQ(failing->calls_after_failure, 0);
  ASSERT_EQ(reporter_.shown.size(), 1u);
  EXPECT_EQ(reporter_.shown[0].message, c.message);
  EXPECT_EQ(reporter_.shown[0].parent, window());
  // Whatever was drawn before the failure must be on screen exactly as the surface holds it.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      ASSERT_EQ(ShownAt(window(), x, y), form_->surface().pixels().ColourAt(x, y)) << x << "," << y;
    }
  }
}

const std::string kDeviceErrorMessage = "Run-time error '57':\n\nDevice I/O error";

// Each nth and circles pair pins the failure to one point in the animation's sequence of surface
// calls, together with how many circles it has drawn by then.
INSTANTIATE_TEST_SUITE_P(
    EachOperation, FormFailureTest,
    ::testing::Values(FailureCase{"WidthAtTheStart", FailingSurface::Op::SurfaceWidth, 1, 0, kDeviceErrorMessage},
                      FailureCase{"WidthAtTheEndTest", FailingSurface::Op::SurfaceWidth, 4, 2, kDeviceErrorMessage},
                      FailureCase{"Height", FailingSurface::Op::SurfaceHeight, 3, 2, kDeviceErrorMessage},
                      FailureCase{"Sampling", FailingSurface::Op::ColourAt, 5, 4, kDeviceErrorMessage},
                      FailureCase{"Circle", FailingSurface::Op::DrawCircle, 3, 2, kDeviceErrorMessage},
                      FailureCase{"Text", FailingSurface::Op::PrintText, 4, 1, kDeviceErrorMessage},
                      FailureCase{"WidthNotANumber", FailingSurface::Op::NanWidth, 3, 1,
                                  "Run-time error '5':\n\nInvalid procedure call or argument"}),
    [](const auto& info) { return info.param.name; });

// Bytes the tests expect no picture decoder to accept.
const std::vector<std::uint8_t> kGarbage = {1, 2, 3, 4, 5, 6, 7, 8};

struct StartupCase {
  std::string name;
  // Changes the description or the environment before the form starts.
  std::function<void(FormDescription&)> spoil;
  // Only the number of the reported error is checked, not the rest of its message.
  int error_number;
};

class FormStartupTest : public FormTest, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(FormStartupTest, FailureIsReportedWithoutAWindow) {
  // No CreateForm: RunForm builds the form itself, with fresh resources and a port of its own,
  // from the spoiled description.
  GetParam().spoil(description_);
  ScriptedHandler handler({});
  testing::TestResources resources;
  SdlPort port(reporter_);
  EXPECT_EQ(RunForm(description_, resources, port, handler.AsHandler()), 1);
  ASSERT_EQ(reporter_.shown.size(), 1u);
  EXPECT_EQ(reporter_.shown[0].title, "FORM TEST");
  // Startup fails before any window exists, so the box has no parent.
  EXPECT_EQ(reporter_.shown[0].parent, nullptr);
  // rfind from position 0 tests whether the message begins with the error's prefix; the text after
  // it is not fixed.
  EXPECT_EQ(reporter_.shown[0].message.rfind("Run-time error '" + std::to_string(GetParam().error_number) + "':\n\n", 0),
            0u)
      << reporter_.shown[0].message;
}

INSTANTIATE_TEST_SUITE_P(
    Spoiled, FormStartupTest,
    ::testing::Values(StartupCase{"UndecodablePicture", [](FormDescription& d) { d.picture = kGarbage; },
                                  error::kInvalidPicture},
                      StartupCase{"UndecodableIcon", [](FormDescription& d) { d.icon = kGarbage; }, error::kInvalidPicture},
                      StartupCase{"NoDisplay",
                                  [](FormDescription&) {
                                    // The X11 driver without DISPLAY cannot open a window; the
                                    // next test's SetUp sets the offscreen driver again.
                                    setenv("SDL_VIDEODRIVER", "x11", 1);
                                    unsetenv("DISPLAY");
                                  },
                                  error::kDeviceError}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace twilk
