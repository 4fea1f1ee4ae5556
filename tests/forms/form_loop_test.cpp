// The forms loop on a scripted port: what each raw input does, the one click rule, the set-up from
// the description and the fatal path, with no window system at all.
#include "forms/form_loop.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/vestran.h"
#include "support/fakes.h"
#include "support/scripted_port.h"

namespace twilk {
namespace {

using testing::ScriptedPort;

PointerInput Pointer(bool pressed, PointerButton button, std::uint32_t time, int x, int y,
                     DoubleClickJudgement judged = DoubleClickJudgement::ByTimeAndDistance) {
  PointerInput input;
  input.pressed = pressed;
  input.button = button;
  input.time = time;
  input.x = x;
  input.y = y;
  input.judged = judged;
  return input;
}
PointerInput Press(std::uint32_t time, int x = 5, int y = 5,
                   DoubleClickJudgement judged = DoubleClickJudgement::ByTimeAndDistance) {
  return Pointer(true, PointerButton::Primary, time, x, y, judged);
}
PointerInput Release(std::uint32_t time, int x = 5, int y = 5) {
  return Pointer(false, PointerButton::Primary, time, x, y);
}
// A release the port judged against the client area as it had it then.
PointerInput ReleaseIn(SizeInput client, int x, int y) {
  PointerInput input = Release(10, x, y);
  input.client = client;
  return input;
}

KeyInput Key(Key key, bool pressed, bool with_command = false) { return {key, pressed, with_command}; }

// A handler that notes the surface's size at each run and draws a dot at the top-left.
struct RunLog {
  std::vector<std::pair<float, float>> sizes;
  ClickHandler Handler(std::optional<RunError> fail = std::nullopt) {
    return [this, fail](DrawingSurface& surface, RandomSource&) -> Status {
      sizes.emplace_back(surface.SurfaceWidth().value(), surface.SurfaceHeight().value());
      if (fail) return *fail;
      return surface.DrawCircle(0, 0, 0, kDarkBlue);
    };
  }
};

TEST(FormLoopTest, OpensAtTheWindowsSizeAndShowsAllOfItOnce) {
  ScriptedPort port;
  auto loop = FormLoop::Open(VestranDescription(), port, port);
  ASSERT_TRUE(loop.ok());
  EXPECT_EQ(port.opened, 1);
  ASSERT_EQ(port.presents.size(), 1u);
  EXPECT_EQ(port.presents[0], std::vector<Rect>({{0, 0, 20, 10}}));
  EXPECT_EQ(loop.value()->surface().pixels().ColourAt(1, 1), Colour(0x000102));  // the picture
  EXPECT_EQ(loop.value()->surface().pixels().ColourAt(10, 5), kYellow);         // beyond it
}

TEST(FormLoopTest, StartUpFailuresTakeTheFatalPathBeforeAnyWindowOpens) {
  const std::uint8_t damaged_icon[] = {0, 0, 1, 0, 1, 0};
  const struct {
    const char* name;
    bool picture, face, icon;
    const char* shown;
    std::size_t icon_images;  // the box has the window's icon once it was decoded
  } cases[] = {
      {"picture", true, false, false, "VESTRAN TWILK|Run-time error '481':\n\nInvalid picture", 2},
      {"face", false, true, false, "VESTRAN TWILK|Run-time error '57':\n\nno face", 2},
      {"icon", false, false, true, "VESTRAN TWILK|Run-time error '481':\n\nInvalid picture: icon directory is cut short", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPort port;
    port.fail_picture = c.picture;
    port.fail_face = c.face;
    FormDescription description = VestranDescription();
    if (c.icon) description.icon = damaged_icon;
    RunLog log;
    EXPECT_EQ(RunForm(description, port, port, log.Handler()), 1);
    EXPECT_EQ(port.opened, 0);
    EXPECT_EQ(port.fatal, std::vector<std::string>({c.shown}));
    EXPECT_EQ(port.fatal_icon_images, std::vector<std::size_t>({c.icon_images}));
  }
}

TEST(FormLoopTest, TheIconIsDecodedOnceAndGivenToTheWindowAndTheBox) {
  ScriptedPort port;
  port.inputs = {Press(0), Release(10)};  // then the port fails
  RunLog log;
  EXPECT_EQ(RunForm(VestranDescription(), port, port, log.Handler()), 1);
  ASSERT_EQ(port.opened_icon.size(), 2u);
  EXPECT_EQ(port.opened_icon[0].width, 32);
  EXPECT_EQ(port.opened_icon[1].width, 16);
  EXPECT_EQ(port.fatal_icon_images, std::vector<std::size_t>({2}));
}

// Each case is a script of inputs ending in a close; what matters is how many runs it makes.
struct ClickCase {
  const char* name;
  std::vector<RawInput> inputs;
  int runs;
};

TEST(FormLoopTest, WhichInputsMakeARun) {
  const auto second = DoubleClickJudgement::Second;
  const auto first = DoubleClickJudgement::First;
  const std::vector<ClickCase> cases = {
      {"press and release inside", {Press(0), Release(10)}, 1},
      {"release outside the client area", {Press(0), Release(10, 25, 5)}, 0},
      {"release without a press", {Release(10)}, 0},
      {"another button's release", {Press(0), Pointer(false, PointerButton::Other, 10, 5, 5)}, 0},
      {"another button pressed between", {Press(0), Pointer(true, PointerButton::Other, 5, 5, 5), Release(10)}, 0},
      {"double-click by time and distance", {Press(0), Release(10), Press(300, 7, 6), Release(310)}, 1},
      {"second press too late", {Press(0), Release(10), Press(500), Release(510)}, 2},
      {"second press too far", {Press(0), Release(10), Press(100, 8, 5), Release(110, 8, 5)}, 2},
      {"the platform says second", {Press(0), Release(10), Press(2000, 15, 1, second), Release(2010, 15, 1)}, 1},
      {"the platform says first", {Press(0), Release(10), Press(100, 5, 5, first), Release(110)}, 2},
      {"a triple click", {Press(0), Release(10), Press(100), Release(110), Press(200), Release(210)}, 2},
      {"a press before the window shrank, released outside it", {Press(0), SizeInput{4, 4}, Release(10)}, 0},
      {"minimised: no client area", {SizeInput{0, 0}, Press(0, 0, 0), Release(10, 0, 0)}, 0},
      {"the port's client area is smaller", {Press(0), ReleaseIn({4, 4}, 5, 5)}, 0},
      {"the port's client area is larger", {Press(0, 30, 5), ReleaseIn({40, 10}, 30, 5)}, 1},
      {"a cancelled press", {Press(0), CancelInput{}, Release(10)}, 0},
      {"a press after a cancel", {Press(0), CancelInput{}, Press(100), Release(110)}, 1},
      {"Enter", {Key(Key::Enter, true), Key(Key::Enter, false)}, 1},
      {"Space", {Key(Key::Space, true), Key(Key::Space, false)}, 1},
      {"Enter then Space", {Key(Key::Enter, true), Key(Key::Enter, false), Key(Key::Space, true)}, 2},
      {"Enter held: its repeats",
       {Key(Key::Enter, true), Key(Key::Enter, true), Key(Key::Enter, true), Key(Key::Enter, false)}, 1},
      {"Enter twice", {Key(Key::Enter, true), Key(Key::Enter, false), Key(Key::Enter, true)}, 2},
      {"Enter and Space held together", {Key(Key::Enter, true), Key(Key::Space, true), Key(Key::Enter, true)}, 2},
      {"Enter released elsewhere (focus lost), pressed again",
       {Key(Key::Enter, true), CancelInput{}, Key(Key::Enter, true)}, 2},
      {"with Ctrl, Alt or Meta", {Key(Key::Enter, true, true), Key(Key::Space, true, true)}, 0},
      {"Enter held from a shortcut, the modifier let go", {Key(Key::Enter, true, true), Key(Key::Enter, true)}, 0},
      {"another key", {Key(Key::Other, true), Key(Key::Other, false)}, 0},
      {"a key up alone", {Key(Key::Space, false)}, 0},
      {"a key while minimised", {SizeInput{0, 0}, Key(Key::Enter, true)}, 0},
      {"a key between a press and its release", {Press(0), Key(Key::Space, true), Release(10)}, 2},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPort port;
    port.inputs.assign(c.inputs.begin(), c.inputs.end());
    port.inputs.push_back(CloseInput{});
    RunLog log;
    EXPECT_EQ(RunForm(VestranDescription(), port, port, log.Handler()), 0);
    EXPECT_EQ(static_cast<int>(log.sizes.size()), c.runs);
    EXPECT_TRUE(port.fatal.empty());
  }
}

TEST(FormLoopTest, TheDesktopsDoubleClickLimitsDecide) {
  ScriptedPort port;
  port.limits = {900, 4};
  port.inputs = {Press(0), Release(10), Press(800, 9, 9), Release(810, 9, 9), CloseInput{}};
  RunLog log;
  EXPECT_EQ(RunForm(VestranDescription(), port, port, log.Handler()), 0);
  EXPECT_EQ(log.sizes.size(), 1u);
}

TEST(FormLoopTest, SizesAreReadInOrderWithTheClicks) {
  ScriptedPort port;
  port.inputs = {Press(0), Release(10), SizeInput{40, 30}, Press(1000), Release(1010), SizeInput{12, 8},
                 Press(2000), Release(2010), CloseInput{}};
  RunLog log;
  EXPECT_EQ(RunForm(VestranDescription(), port, port, log.Handler()), 0);
  EXPECT_EQ(log.sizes, (std::vector<std::pair<float, float>>{{20, 10}, {40, 30}, {12, 8}}));
  // Every size shows the whole client area again.
  EXPECT_EQ(port.presents[2], std::vector<Rect>({{0, 0, 40, 30}}));
  EXPECT_EQ(port.shown_size.width, 12);
}

TEST(FormLoopTest, AnExposeRepaintsAndShowsExactlyThatPartClippedToTheClientArea) {
  ScriptedPort port;
  auto opened = FormLoop::Open(VestranDescription(), port, port);
  ASSERT_TRUE(opened.ok());
  FormLoop& loop = *opened.value();
  RunLog log;
  ASSERT_FALSE(loop.Handle(Press(0), log.Handler()));
  ASSERT_FALSE(loop.Handle(Release(10), log.Handler()));
  ASSERT_EQ(loop.surface().pixels().ColourAt(0, 0), kDarkBlue);
  port.presents.clear();

  ASSERT_FALSE(loop.Handle(ExposeInput{{-5, -5, 6, 7}}, log.Handler()));
  EXPECT_EQ(port.presents, std::vector<std::vector<Rect>>({{{0, 0, 1, 2}}}));
  EXPECT_EQ(loop.surface().pixels().ColourAt(0, 0), Colour(0x000102));
  ASSERT_FALSE(loop.Handle(ExposeInput{{30, 0, 5, 5}}, log.Handler()));
  EXPECT_EQ(port.presents.size(), 1u);  // wholly outside: nothing to show
}

TEST(FormLoopTest, ACloseEndsTheProgramAndWhatFollowsIsDropped) {
  ScriptedPort port;
  auto opened = FormLoop::Open(VestranDescription(), port, port);
  ASSERT_TRUE(opened.ok());
  RunLog log;
  EXPECT_EQ(opened.value()->Handle(CloseInput{}, log.Handler()), 0);
  EXPECT_EQ(opened.value()->Handle(Press(0), log.Handler()), 0);
  EXPECT_EQ(opened.value()->Handle(Release(10), log.Handler()), 0);
  EXPECT_TRUE(log.sizes.empty());
}

TEST(FormLoopTest, ErrorsTakeTheFatalPathOnceAndEndTheProgram) {
  {
    SCOPED_TRACE("from the run");
    ScriptedPort port;
    port.inputs = {Press(0), Release(10), Press(1000), Release(1010), CloseInput{}};
    RunLog log;
    EXPECT_EQ(RunForm(VestranDescription(), port, port, log.Handler(RunError{6, "Overflow"})), 1);
    EXPECT_EQ(log.sizes.size(), 1u);  // the queued click is never handled
    EXPECT_EQ(port.fatal, std::vector<std::string>({"VESTRAN TWILK|Run-time error '6':\n\nOverflow"}));
  }
  {
    SCOPED_TRACE("from the window");
    ScriptedPort port;  // NextInput fails once the script is done
    port.inputs = {Press(0), Release(10)};
    RunLog log;
    EXPECT_EQ(RunForm(VestranDescription(), port, port, log.Handler()), 1);
    EXPECT_EQ(log.sizes.size(), 1u);
    EXPECT_EQ(port.fatal, std::vector<std::string>({"VESTRAN TWILK|Run-time error '57':\n\nno more input"}));
  }
  {
    SCOPED_TRACE("a size too large to hold");
    ScriptedPort port;
    port.inputs = {SizeInput{1 << 20, 1 << 20}, CloseInput{}};
    RunLog log;
    EXPECT_EQ(RunForm(VestranDescription(), port, port, log.Handler()), 1);
    ASSERT_EQ(port.fatal.size(), 1u);
    EXPECT_EQ(port.fatal[0], "VESTRAN TWILK|Run-time error '7':\n\nOut of memory");
  }
}

TEST(FormLoopTest, ThePortIsToldWhereEachRunBeginsAndEndsWithItsClockReads) {
  ScriptedPort port;
  port.inputs = {Press(0), Release(10), SizeInput{12, 8}, Key(Key::Space, true), CloseInput{}};
  int reseeds = 0;
  EXPECT_EQ(RunForm(VestranDescription(), port, port,
                    [&](DrawingSurface&, RandomSource& random) {
                      EXPECT_FALSE(port.runs.back().ended);  // begun, not yet ended
                      random.Reseed(++reseeds);
                      return Status();
                    }),
            0);
  ASSERT_EQ(port.runs.size(), 2u);
  EXPECT_EQ(port.runs[0].bounds, (RunBounds{20, 10, 1}));
  EXPECT_EQ(port.runs[1].bounds, (RunBounds{12, 8, 2}));
  for (const auto& run : port.runs) EXPECT_TRUE(run.ended && run.completed);

  {
    SCOPED_TRACE("a run that fails still ends, and its error is the one shown");
    ScriptedPort failing;
    failing.fail_run_end = true;
    failing.inputs = {Press(0), Release(10), CloseInput{}};
    RunLog log;
    EXPECT_EQ(RunForm(VestranDescription(), failing, failing, log.Handler(RunError{6, "Overflow"})), 1);
    ASSERT_EQ(failing.runs.size(), 1u);
    EXPECT_TRUE(failing.runs[0].ended);
    EXPECT_FALSE(failing.runs[0].completed);
    EXPECT_EQ(failing.fatal, std::vector<std::string>({"VESTRAN TWILK|Run-time error '6':\n\nOverflow"}));
  }
  {
    SCOPED_TRACE("a port that cannot end a run");
    ScriptedPort failing;
    failing.fail_run_end = true;
    failing.inputs = {Press(0), Release(10), CloseInput{}};
    RunLog log;
    EXPECT_EQ(RunForm(VestranDescription(), failing, failing, log.Handler()), 1);
    EXPECT_EQ(failing.fatal, std::vector<std::string>({"VESTRAN TWILK|Run-time error '57':\n\ncannot end the run"}));
  }
}

TEST(FormLoopTest, OneRandomSourceLivesAcrossRunsAndReadsThePortsClock) {
  ScriptedPort port;
  std::vector<RandomSource*> sources;
  port.inputs = {Press(0), Release(10), Press(1000), Release(1010), CloseInput{}};
  EXPECT_EQ(RunForm(VestranDescription(), port, port,
                    [&](DrawingSurface&, RandomSource& random) {
                      sources.push_back(&random);
                      random.Reseed();
                      return Status();
                    }),
            0);
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0], sources[1]);
  EXPECT_GE(port.clock.reads, 2u);
}

TEST(FormLoopTest, ThePortMayHaveAnExposeOrASizeHandledAtOnceWhileTheLoopLives) {
  ScriptedPort port;
  {
    auto opened = FormLoop::Open(VestranDescription(), port, port);
    ASSERT_TRUE(opened.ok());
    FormLoop& loop = *opened.value();
    ASSERT_TRUE(port.immediate);
    RunLog log;
    ASSERT_FALSE(loop.Handle(Press(0), log.Handler()));
    ASSERT_FALSE(loop.Handle(Release(10), log.Handler()));
    port.presents.clear();

    EXPECT_FALSE(port.immediate(ExposeInput{{0, 0, 2, 2}}));
    EXPECT_EQ(loop.surface().pixels().ColourAt(0, 0), Colour(0x000102));
    EXPECT_FALSE(port.immediate(SizeInput{12, 8}));
    EXPECT_EQ(loop.surface().pixels().Bounds(), (Rect{0, 0, 12, 8}));
    EXPECT_EQ(port.presents, std::vector<std::vector<Rect>>({{{0, 0, 2, 2}}, {{0, 0, 12, 8}}}));

    // An error ends the program there: shown once, and the loop's next input only finds it over.
    EXPECT_TRUE(port.immediate(SizeInput{1 << 20, 1 << 20}));
    EXPECT_TRUE(port.immediate(ExposeInput{{0, 0, 2, 2}}));
    EXPECT_EQ(port.fatal, std::vector<std::string>({"VESTRAN TWILK|Run-time error '7':\n\nOut of memory"}));
    EXPECT_EQ(loop.Handle(CloseInput{}, log.Handler()), 1);
    EXPECT_EQ(port.fatal.size(), 1u);
  }
  EXPECT_FALSE(port.immediate);
}

TEST(FormLoopTest, ANegativeSizeIsAnErrorAtEveryScale) {
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    ScriptedPort port;
    port.device_scale = scale;
    port.inputs = {SizeInput{-1, 30}, Press(0), Release(10), CloseInput{}};
    RunLog log;
    EXPECT_EQ(RunForm(VestranDescription(), port, port, log.Handler()), 1);
    EXPECT_TRUE(log.sizes.empty());
    ASSERT_EQ(port.fatal.size(), 1u);
    EXPECT_EQ(port.fatal[0].rfind("VESTRAN TWILK|Run-time error '5':", 0), 0u) << port.fatal[0];
  }
}

// At a desktop's scale of 2 the port speaks device pixels: a window of 41 x 21 of them holds a
// client area of 20 x 10 pixels, each shown as a 2 x 2 block.
class ScaledFormLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port.device_scale = 2.0;
    port.size = window;
    auto opened = FormLoop::Open(VestranDescription(), port, port);
    ASSERT_TRUE(opened.ok());
    loop = std::move(opened.value());
  }
  // The last present was given the window's exact device size: every device pixel of a whole
  // block is its pixel's colour, and the strip past the last whole block is the back colour.
  void ExpectShownAsBlocks(int scale = 2) {
    const PixelBuffer& pixels = loop->surface().pixels();
    ASSERT_EQ(port.shown_size, window);
    ASSERT_EQ(port.shown.width() / scale, pixels.width());
    ASSERT_EQ(port.shown.height() / scale, pixels.height());
    auto back = PixelBuffer::Create(1, 1, kYellow);
    ASSERT_TRUE(back.ok());
    for (int y = 0; y < port.shown.height(); ++y) {
      for (int x = 0; x < port.shown.width(); ++x) {
        const bool block = x / scale < pixels.width() && y / scale < pixels.height();
        ASSERT_EQ(port.shown.At(x, y), block ? pixels.At(x / scale, y / scale) : back.value().At(0, 0)) << x << "," << y;
      }
    }
  }
  SizeInput window{41, 21};
  ScriptedPort port;
  std::unique_ptr<FormLoop> loop;
  RunLog log;
};

TEST_F(ScaledFormLoopTest, OpensAtTheScaleAndShowsEachPixelAsABlock) {
  EXPECT_EQ(port.opened_scale, 2);
  EXPECT_EQ(loop->surface().pixels().Bounds(), (Rect{0, 0, 20, 10}));
  EXPECT_EQ(port.presents, std::vector<std::vector<Rect>>({{{0, 0, 41, 21}}}));
  ExpectShownAsBlocks();

  // A run draws in pixels and is shown in blocks.
  port.presents.clear();
  ASSERT_FALSE(loop->Handle(Press(0), log.Handler()));
  ASSERT_FALSE(loop->Handle(Release(10), log.Handler()));
  EXPECT_EQ(log.sizes, (std::vector<std::pair<float, float>>{{20, 10}}));
  ASSERT_EQ(port.presents.size(), 1u);
  for (const Rect& rect : port.presents[0]) EXPECT_EQ(rect, (Rect{0, 0, 2, 2}));  // the dot's block
  ExpectShownAsBlocks();
}

TEST_F(ScaledFormLoopTest, ClicksExposesAndSizesAreMappedFromDevicePixels) {
  // A release is inside when the pixel it falls in is.
  const struct {
    int x, y;
    bool runs;
  } releases[] = {{0, 0, true}, {39, 19, true}, {40, 5, false}, {5, 20, false}, {-1, 5, false}};
  for (const auto& release : releases) {
    SCOPED_TRACE(std::to_string(release.x) + "," + std::to_string(release.y));
    const std::size_t before = log.sizes.size();
    ASSERT_FALSE(loop->Handle(Press(0, release.x, release.y), log.Handler()));
    ASSERT_FALSE(loop->Handle(Release(10, release.x, release.y), log.Handler()));
    EXPECT_EQ(log.sizes.size() - before, release.runs ? 1u : 0u);
  }
  // The port's own client area at a release is in device pixels too.
  ASSERT_FALSE(loop->Handle(Press(0, 21, 5), log.Handler()));
  const std::size_t before = log.sizes.size();
  ASSERT_FALSE(loop->Handle(ReleaseIn({21, 21}, 21, 5), log.Handler()));
  EXPECT_EQ(log.sizes.size(), before);  // pixel 10 of a client area 10 pixels wide

  // An expose covers every pixel it touches.
  port.presents.clear();
  ASSERT_FALSE(loop->Handle(ExposeInput{{3, 3, 2, 1}}, log.Handler()));
  EXPECT_EQ(port.presents, std::vector<std::vector<Rect>>({{{2, 2, 4, 2}}}));
  ExpectShownAsBlocks();

  window = {61, 30};
  ASSERT_FALSE(loop->Handle(SizeInput{61, 30}, log.Handler()));
  EXPECT_EQ(loop->surface().pixels().Bounds(), (Rect{0, 0, 30, 15}));
  ExpectShownAsBlocks();
}

TEST_F(ScaledFormLoopTest, AScaleChangeRefitsTheClientAreaToTheWindow) {
  // Moved to a monitor at 1.25: scale 1, and the same 41 x 21 device pixels are as many pixels.
  ASSERT_FALSE(loop->Handle(ScaleInput{1.25, {}}, log.Handler()));
  EXPECT_EQ(loop->surface().pixels().Bounds(), (Rect{0, 0, 41, 21}));
  EXPECT_EQ(port.shown_size, (SizeInput{41, 21}));
  EXPECT_EQ(port.presents.back(), std::vector<Rect>({{0, 0, 41, 21}}));

  const std::size_t presents = port.presents.size();
  ASSERT_FALSE(loop->Handle(ScaleInput{1.0, {}}, log.Handler()));  // the same whole scale: nothing to do
  EXPECT_EQ(port.presents.size(), presents);

  ASSERT_FALSE(loop->Handle(ScaleInput{3.0, {}}, log.Handler()));
  EXPECT_EQ(loop->surface().pixels().Bounds(), (Rect{0, 0, 13, 7}));
  ExpectShownAsBlocks(3);
}

TEST_F(ScaledFormLoopTest, AScaleWithItsSizeIsShownOnceAtTheNewSize) {
  // A compositor's window keeps its logical size as its output's scale goes from 2 to 3: a new
  // device size comes with the scale, and nothing is shown at the old size in between.
  port.presents.clear();
  window = {61, 31};
  ASSERT_FALSE(loop->Handle(ScaleInput{3.0, SizeInput{61, 31}}, log.Handler()));
  EXPECT_EQ(loop->surface().pixels().Bounds(), (Rect{0, 0, 20, 10}));
  EXPECT_EQ(port.presents, std::vector<std::vector<Rect>>({{{0, 0, 61, 31}}}));
  ExpectShownAsBlocks(3);

  // At the same whole scale the size alone is taken, as a SizeInput is.
  port.presents.clear();
  window = {45, 30};
  ASSERT_FALSE(loop->Handle(ScaleInput{3.4, SizeInput{45, 30}}, log.Handler()));
  EXPECT_EQ(loop->surface().pixels().Bounds(), (Rect{0, 0, 15, 10}));
  EXPECT_EQ(port.presents.size(), 1u);
  ExpectShownAsBlocks(3);
}

// The strip past the last whole block: the back colour before a click, after a run and after an
// expose of the strip alone; a click on it starts nothing.
TEST_F(ScaledFormLoopTest, TheStripPastTheLastWholeBlockIsTheBackColour) {
  const Rect right_strip{40, 0, 1, 21};
  const Rect bottom_strip{0, 20, 41, 1};
  ASSERT_FALSE(loop->Handle(Press(0), log.Handler()));
  ASSERT_FALSE(loop->Handle(Release(10), log.Handler()));
  ASSERT_EQ(log.sizes.size(), 1u);
  ExpectShownAsBlocks();

  for (const Rect& strip : {right_strip, bottom_strip}) {
    SCOPED_TRACE(::testing::PrintToString(strip));
    port.presents.clear();
    ASSERT_FALSE(loop->Handle(ExposeInput{strip}, log.Handler()));
    EXPECT_EQ(port.presents, std::vector<std::vector<Rect>>({{strip}}));
    ExpectShownAsBlocks();
    // Pressed and released on the strip: outside every pixel.
    ASSERT_FALSE(loop->Handle(Press(1000, strip.x, strip.y + 5), log.Handler()));
    ASSERT_FALSE(loop->Handle(Release(1010, strip.x, strip.y + 5), log.Handler()));
    EXPECT_EQ(log.sizes.size(), 1u);
  }
  // An expose across a block and the strip shows both, the block repainted.
  port.presents.clear();
  ASSERT_FALSE(loop->Handle(ExposeInput{{39, 19, 5, 5}}, log.Handler()));
  EXPECT_EQ(port.presents, std::vector<std::vector<Rect>>({{{38, 18, 3, 3}}}));
  ExpectShownAsBlocks();
}

}  // namespace
}  // namespace twilk
