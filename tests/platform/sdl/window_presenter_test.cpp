// Presenting into SDL's window framebuffer, on its offscreen video driver: the presented
// rectangles show the buffer's pixels, clipped to the framebuffer, and nothing else changes (a
// window of another size than the buffer has a size still on its way).
#include "platform/sdl/window_presenter.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace twilk {
namespace {

// The buffer presented: 6 x 4, every pixel its own colour.
constexpr int kBufferWidth = 6;
constexpr int kBufferHeight = 4;
// What the window's framebuffer holds before anything is presented.
constexpr std::uint32_t kBefore = 0x00ABCDEF;

std::uint32_t BufferPixel(int x, int y) {
  return (static_cast<std::uint32_t>(0x20 + x * 0x20) << 16) | (static_cast<std::uint32_t>(0x30 + y * 0x30) << 8) | 0x11;
}

struct PresentCase {
  std::string name;
  int window_width;
  int window_height;
  Rect presented;
  friend void PrintTo(const PresentCase& c, std::ostream* out) { *out << c.name; }
};

class WindowPresenterTest : public ::testing::TestWithParam<PresentCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(setenv("SDL_VIDEODRIVER", "offscreen", 1), 0);
    // The plain framebuffer, as the port asks for it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("present", 0, 0, GetParam().window_width, GetParam().window_height, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    ASSERT_NE(target, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, kBefore >> 16, (kBefore >> 8) & 0xFF, kBefore & 0xFF)),
              0);
  }
  void TearDown() override {
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  std::uint32_t Shown(int x, int y) const {
    SDL_Surface* shown = SDL_GetWindowSurface(window_);
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, static_cast<const std::uint8_t*>(shown->pixels) + y * shown->pitch + x * shown->format->BytesPerPixel,
                shown->format->BytesPerPixel);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(pixel, shown->format, &r, &g, &b);
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
  }

  SDL_Window* window_ = nullptr;
};

TEST_P(WindowPresenterTest, ShowsThePresentedPixelsAndLeavesTheRest) {
  const PresentCase& c = GetParam();
  auto buffer = PixelBuffer::Create(kBufferWidth, kBufferHeight);
  ASSERT_TRUE(buffer.ok());
  for (int y = 0; y < kBufferHeight; ++y) {
    for (int x = 0; x < kBufferWidth; ++x) buffer.value().At(x, y) = BufferPixel(x, y);
  }
  WindowPresenter presenter(window_);
  ASSERT_TRUE(presenter.Present(buffer.value(), std::span<const Rect>(&c.presented, 1)).ok()) << SDL_GetError();

  for (int y = 0; y < c.window_height; ++y) {
    for (int x = 0; x < c.window_width; ++x) {
      const bool in_buffer = x < kBufferWidth && y < kBufferHeight;
      const std::uint32_t expected = in_buffer && c.presented.Contains(x, y) ? BufferPixel(x, y) : kBefore;
      EXPECT_EQ(Shown(x, y), expected) << "at " << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowPresenterTest,
    ::testing::Values(PresentCase{"All", 6, 4, {0, 0, 6, 4}}, PresentCase{"ARectangleAtTheCorner", 6, 4, {4, 2, 2, 2}},
                      PresentCase{"ARectangleAwayFromTheEdges", 6, 4, {1, 1, 2, 2}},
                      PresentCase{"ARectanglePartlyOutsideTheBuffer", 6, 4, {5, 3, 4, 4}},
                      PresentCase{"AWindowLargerThanTheBuffer", 8, 6, {0, 0, 8, 6}},
                      PresentCase{"AWindowSmallerThanTheBuffer", 4, 3, {0, 0, 6, 4}}),
    [](const ::testing::TestParamInfo<PresentCase>& info) { return info.param.name; });

}  // namespace
}  // namespace twilk
