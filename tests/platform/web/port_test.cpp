// The page's window as the worker's side sees it: what is posted to the page, and when. The page's
// half (twilk_library.js) is replaced here by a recorder, and the display's clock by one the test
// moves.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/port.h"

namespace twilk {
namespace {

// What the page was told, in order: a canvas size ("canvas WxH"), a present ("present" with its
// rectangles and their RGBA words), a run's start ("run WxH") or end ("ran WxH reads R pixels P").
struct Told {
  std::string what;
  std::vector<Rect> rects;
  std::vector<std::uint32_t> rgba;
};
std::vector<Told> told;
double now = 0;
// The size the page laid the window out at before it opened, device pixels; 0 x 0 for none.
int page_width = 0;
int page_height = 0;

double Now() { return now; }

}  // namespace
}  // namespace twilk

extern "C" {
double twilk_js_device_scale() { return 1; }
int twilk_js_window_size(int* width, int* height) {
  if (twilk::page_width == 0) return 0;
  *width = twilk::page_width;
  *height = twilk::page_height;
  return 1;
}
void twilk_js_open_window(const char*, int, int, int) {}
void twilk_js_fatal(const char*, int, const char*, int) {}
void twilk_js_run(int width, int height, int ended, double clock_reads, double, double presented_pixels) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  twilk::told.push_back({ended ? "ran " + size + " reads " + std::to_string(static_cast<long long>(clock_reads)) +
                                    " pixels " + std::to_string(static_cast<long long>(presented_pixels))
                               : "run " + size,
                         {}, {}});
}
void twilk_js_canvas_size(int width, int height) {
  twilk::told.push_back({"canvas " + std::to_string(width) + "x" + std::to_string(height), {}, {}});
}
int twilk_js_present(const std::uint32_t* rgba, const int* rects, int count) {
  twilk::Told present{"present", {}, {}};
  std::size_t words = 0;
  for (int i = 0; i < count; ++i) {
    const twilk::Rect rect{rects[4 * i], rects[4 * i + 1], rects[4 * i + 2], rects[4 * i + 3]};
    present.rects.push_back(rect);
    words += static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height);
  }
  present.rgba.assign(rgba, rgba + words);
  twilk::told.push_back(present);
  return 1;
}
}

namespace twilk {
namespace {

// 0x00RRGGBB as the canvas's bytes R, G, B, 255 in one little-endian word.
std::uint32_t Rgba(std::uint32_t pixel) {
  return 0xff000000u | ((pixel & 0xffu) << 16) | (pixel & 0xff00u) | ((pixel >> 16) & 0xffu);
}

class WebPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    told.clear();
    now = 1000;
    // Every pixel differs: x in the low byte, y in the next.
    for (int y = 0; y < pixels.height(); ++y) {
      for (int x = 0; x < pixels.width(); ++x) pixels.Row(y)[x] = 0x00ff0000u | static_cast<std::uint32_t>(y << 8 | x);
    }
  }

  Status Present(std::vector<Rect> rects) { return port.Present(pixels, rects); }
  std::vector<Told> Presents() const {
    std::vector<Told> presents;
    for (const Told& t : told) {
      if (t.what == "present") presents.push_back(t);
    }
    return presents;
  }

  PixelBuffer pixels = std::move(PixelBuffer::Create(8, 6).value());
  WebPort port{Now};
};

TEST_F(WebPortTest, OutsideARunEachPresentIsPostedAtOnceAsRgba) {
  ASSERT_TRUE(Present({{1, 2, 2, 1}}).ok());
  ASSERT_TRUE(Present({{0, 0, 1, 1}, {7, 5, 1, 1}}).ok());
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[0].what, "canvas 8x6");
  EXPECT_EQ(told[1].rgba, (std::vector<std::uint32_t>{Rgba(pixels.Row(2)[1]), Rgba(pixels.Row(2)[2])}));
  EXPECT_EQ(told[2].rects.size(), 2u);
  EXPECT_EQ(told[2].rgba, (std::vector<std::uint32_t>{Rgba(pixels.Row(0)[0]), Rgba(pixels.Row(5)[7])}));
}

// Within a frame of the display a run's presents wait, and go together from the buffer as it is
// when they go; the run's end posts what still waits.
TEST_F(WebPortTest, ARunsPresentsWithinAFrameGoTogetherAndItsEndPostsTheRest) {
  port.RunBegins({8, 6, 0});
  ASSERT_TRUE(Present({{0, 0, 1, 1}}).ok());  // the first goes at once
  now += 5;
  ASSERT_TRUE(Present({{1, 0, 1, 1}}).ok());
  pixels.Row(0)[1] = 0x00123456u;  // drawn again before the frame is over
  now += 10;
  ASSERT_TRUE(Present({{2, 0, 1, 1}}).ok());
  EXPECT_EQ(Presents().size(), 1u);
  now += 2;  // a frame after the first went
  ASSERT_TRUE(Present({{3, 0, 1, 1}}).ok());
  ASSERT_EQ(Presents().size(), 2u);
  EXPECT_EQ(Presents()[1].rects.size(), 3u);
  EXPECT_EQ(Presents()[1].rgba,
            (std::vector<std::uint32_t>{Rgba(0x00123456u), Rgba(pixels.Row(0)[2]), Rgba(pixels.Row(0)[3])}));

  now += 1;
  ASSERT_TRUE(Present({{4, 0, 1, 1}}).ok());
  EXPECT_EQ(Presents().size(), 2u);
  ASSERT_TRUE(port.RunEnded({8, 6, 7}, true).ok());
  ASSERT_EQ(Presents().size(), 3u);
  EXPECT_EQ(Presents()[2].rgba, (std::vector<std::uint32_t>{Rgba(pixels.Row(0)[4])}));
  // The page hears of the run before its first present and of its end after its last, with the
  // clock reads it made and the pixels it presented.
  EXPECT_EQ(told.front().what, "run 8x6");
  EXPECT_EQ(told.back().what, "ran 8x6 reads 7 pixels 5");

  ASSERT_TRUE(Present({{5, 0, 1, 1}}).ok());  // after the run, at once again
  EXPECT_EQ(Presents().size(), 4u);
}

TEST_F(WebPortTest, RectanglesAreClippedToTheBufferAndEmptyOnesLeftOut) {
  ASSERT_TRUE(Present({{6, 4, 5, 5}, {2, 2, 0, 3}, {20, 20, 2, 2}}).ok());
  ASSERT_EQ(Presents().size(), 1u);
  ASSERT_EQ(Presents()[0].rects.size(), 1u);
  const Rect rect = Presents()[0].rects[0];
  EXPECT_EQ((std::vector<int>{rect.x, rect.y, rect.width, rect.height}), (std::vector<int>{6, 4, 2, 2}));
  ASSERT_TRUE(Present({{-4, -4, 2, 2}, {3, 3, -1, 2}}).ok());
  EXPECT_EQ(Presents().size(), 1u);
}

// What waits was drawn at the old size and goes before the page is told the new one.
TEST_F(WebPortTest, ANewSizePostsWhatWaitsFirst) {
  port.RunBegins({8, 6, 0});
  ASSERT_TRUE(Present({{0, 0, 1, 1}}).ok());
  now += 1;
  ASSERT_TRUE(Present({{1, 1, 1, 1}}).ok());
  PixelBuffer larger = std::move(PixelBuffer::Create(10, 6).value());
  now += 1;
  ASSERT_TRUE(port.Present(larger, std::vector<Rect>{{0, 0, 10, 6}}).ok());
  std::vector<std::string> order;
  for (const Told& t : told) order.push_back(t.what + (t.what == "present" ? " " + std::to_string(t.rects.size()) : ""));
  EXPECT_EQ(order, (std::vector<std::string>{"run 8x6", "canvas 8x6", "present 1", "present 1", "canvas 10x6"}));
  ASSERT_TRUE(port.RunEnded({8, 6, 0}, true).ok());
  EXPECT_EQ(Presents().back().rgba.size(), 60u);
}

// A run that failed posts what it presented, for the fatal box to stand over, and is not reported
// as ended: the page hears of the error instead.
TEST_F(WebPortTest, AFailedRunPostsWhatWaitsAndIsNotReportedEnded) {
  port.RunBegins({8, 6, 0});
  ASSERT_TRUE(Present({{0, 0, 1, 1}}).ok());
  now += 1;
  ASSERT_TRUE(Present({{1, 0, 1, 1}}).ok());
  ASSERT_TRUE(port.RunEnded({8, 6, 3}, false).ok());
  ASSERT_EQ(Presents().size(), 2u);
  EXPECT_EQ(told.back().what, "present");
}

// The window opens at its described size times the scale, unless the page laid it out smaller
// (a viewport that cannot hold it): then at the page's size, as the window is shown.
TEST(WebPortOpenTest, TheClientAreaIsThePagesWhereItGaveOne) {
  FormDescription description;
  description.client_width_twips = 15 * 100;
  description.client_height_twips = 15 * 60;
  const struct {
    int page_width, page_height, scale, width, height;
  } cases[] = {{0, 0, 1, 100, 60}, {0, 0, 3, 300, 180}, {150, 90, 2, 150, 90}, {1, 1, 1, 1, 1}};
  for (const auto& c : cases) {
    page_width = c.page_width;
    page_height = c.page_height;
    WebPort port{Now};
    Result<OpenedWindow> opened = port.OpenWindow(description, c.scale, {});
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened.value().width, c.width) << "page " << c.page_width << " scale " << c.scale;
    EXPECT_EQ(opened.value().height, c.height) << "page " << c.page_height << " scale " << c.scale;
  }
  page_width = page_height = 0;
}

// The worker's numbers for the page's pointer events, and the raw inputs they make.
TEST(WebInputTest, ThePagesPointerEventsAreTheseRawInputs) {
  using enum DoubleClickJudgement;
  const struct {
    const char* event;
    int pressed, primary;
    double time;
    int x, y, judged;
    bool want_pressed;
    PointerButton want_button;
    std::uint32_t want_time;
    DoubleClickJudgement want_judged;
  } cases[] = {
      {"a touch or pen's press: the loop judges", 1, 1, 1234, 10, 20, 0, true, PointerButton::Primary, 1234,
       ByTimeAndDistance},
      {"its release", 0, 1, 1300, 11, 21, 0, false, PointerButton::Primary, 1300, ByTimeAndDistance},
      {"the mouse's first press", 1, 1, 5, 0, 0, 1, true, PointerButton::Primary, 5, First},
      {"the second press of a double-click", 1, 1, 6, 0, 0, 2, true, PointerButton::Primary, 6, Second},
      {"another button", 1, 0, 7, 3, 4, 1, true, PointerButton::Other, 7, First},
      {"a time past the 32-bit event clock wraps", 1, 1, 4294967296.0 + 9, 1, 1, 0, true, PointerButton::Primary, 9,
       ByTimeAndDistance},
  };
  for (const auto& c : cases) {
    const PointerInput input = PagePointer(c.pressed, c.primary, c.time, c.x, c.y, c.judged);
    EXPECT_EQ(input.pressed, c.want_pressed) << c.event;
    EXPECT_EQ(input.button, c.want_button) << c.event;
    EXPECT_EQ(input.time, c.want_time) << c.event;
    EXPECT_EQ(input.x, c.x) << c.event;
    EXPECT_EQ(input.y, c.y) << c.event;
    EXPECT_EQ(input.judged, c.want_judged) << c.event;
    EXPECT_FALSE(input.client.has_value()) << c.event;
  }
}

// The worker's numbers for the focused canvas's keys, and the raw inputs they make.
TEST(WebInputTest, ThePagesKeysAreTheseRawInputs) {
  const struct {
    int key, pressed, with_command;
    KeyInput want;
  } cases[] = {
      {0, 1, 0, {Key::Enter, true, false}},
      {0, 0, 0, {Key::Enter, false, false}},
      {1, 1, 0, {Key::Space, true, false}},
      {1, 1, 1, {Key::Space, true, true}},
      {2, 1, 0, {Key::Other, true, false}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PageKey(c.key, c.pressed, c.with_command), c.want) << c.key << " " << c.pressed << " " << c.with_command;
  }
}

}  // namespace
}  // namespace twilk
