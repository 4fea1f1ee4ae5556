// Presenting into a window a little larger than the buffer it is given, on SDL's offscreen video
// driver: above scale 1, the strips of a window part of a block wider or taller are black.
#include "platform/sdl/window_presenter.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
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

struct StripCase {
  std::string name;
  int window_width;
  int window_height;
  int scale;
  Rect presented;
  bool strips;  // whether the window beyond the buffer is painted black where the rectangle reaches it
  friend void PrintTo(const StripCase& c, std::ostream* out) { *out << c.name; }
};

class WindowPresenterStripTest : public ::testing::TestWithParam<StripCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(setenv("SDL_VIDEODRIVER", "offscreen", 1), 0);
    // The plain framebuffer, as the port asks for it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("strips", 0, 0, GetParam().window_width, GetParam().window_height, SDL_WINDOW_HIDDEN);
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

TEST_P(WindowPresenterStripTest, ShowsThePresentedPixelsAndBlackWhereTheWindowHasPartOfABlock) {
  const StripCase& c = GetParam();
  auto buffer = PixelBuffer::Create(kBufferWidth, kBufferHeight);
  ASSERT_TRUE(buffer.ok());
  for (int y = 0; y < kBufferHeight; ++y) {
    for (int x = 0; x < kBufferWidth; ++x) buffer.value().At(x, y) = BufferPixel(x, y);
  }
  WindowPresenter presenter(window_, c.scale);
  ASSERT_TRUE(presenter.Present(buffer.value(), std::span<const Rect>(&c.presented, 1)).ok()) << SDL_GetError();

  for (int y = 0; y < c.window_height; ++y) {
    for (int x = 0; x < c.window_width; ++x) {
      // Beyond the buffer, a strip is painted where the rectangle reaches the nearest pixel of it.
      const int nearest_x = std::min(x, kBufferWidth - 1);
      const int nearest_y = std::min(y, kBufferHeight - 1);
      const bool beyond = x != nearest_x || y != nearest_y;
      std::uint32_t expected = kBefore;
      if (c.presented.Contains(nearest_x, nearest_y) && !beyond) expected = BufferPixel(x, y);
      if (c.presented.Contains(nearest_x, nearest_y) && beyond && c.strips) expected = 0;
      EXPECT_EQ(Shown(x, y), expected) << "at " << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowPresenterStripTest,
    ::testing::Values(
        StripCase{"ScaleOneLeavesTheRestAlone", 7, 5, 1, {0, 0, 6, 4}, false},
        StripCase{"PartOfABlockRightAndBelow", 7, 5, 2, {0, 0, 6, 4}, true},
        StripCase{"PartOfABlockRightOnly", 7, 4, 2, {0, 0, 6, 4}, true},
        StripCase{"TwoThirdsOfABlockAtScaleThree", 8, 6, 3, {0, 0, 6, 4}, true},
        StripCase{"ARectangleAtTheCorner", 7, 5, 2, {4, 2, 2, 2}, true},
        StripCase{"ARectangleAtTheRightEdge", 7, 5, 2, {5, 0, 1, 2}, true},
        StripCase{"ARectangleAwayFromTheEdges", 7, 5, 2, {1, 1, 2, 2}, true},
        // A whole block or more: a size the surface has not been given yet, which fills it.
        StripCase{"AWholeBlockWider", 8, 5, 2, {0, 0, 6, 4}, false},
        StripCase{"AWholeBlockTaller", 7, 6, 2, {0, 0, 6, 4}, false}),
    [](const ::testing::TestParamInfo<StripCase>& info) { return info.param.name; });

}  // namespace
}  // namespace twilk
