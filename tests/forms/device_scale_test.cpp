// The device scale: which whole scale a desktop's figure gives, and how pixels map to device pixels.
#include "forms/device_scale.h"

#include <gtest/gtest.h>

#include <limits>

namespace twilk {
namespace {

// Halves round up (1.5 gives 2, 2.5 gives 3, 1.49 gives 1). Zero, negative and NaN figures give 1,
// and anything from 16.4 upward, infinity included, gives 16.
TEST(DeviceScaleTest, TheReportedScaleRoundsToTheNearestWholeNumberHalvesUpNeverBelowOne) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  const struct {
    double reported;
    int factor;
  } cases[] = {{1.0, 1},  {1.25, 1}, {1.49, 1},  {1.5, 2},        {1.75, 2},     {2.0, 2},
               {2.49, 2}, {2.5, 3},  {3.0, 3},   {0.5, 1},        {0.0, 1},      {-2.0, 1},
               {nan, 1},  {1e9, 16}, {16.4, 16}, {infinity, 16}};
  for (const auto& c : cases) {
    EXPECT_EQ(DeviceScale::FromReported(c.reported).factor(), c.factor) << c.reported;
  }
}

// ToPixel divides by the factor rounding down, not toward zero: -1 gives -1 and -3 gives -2.
TEST(DeviceScaleTest, DeviceCoordinatesFallInThePixelTheyAreIn) {
  const DeviceScale two = DeviceScale::FromReported(2.0);
  const struct {
    int device, pixel;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {2031, 1015}, {2032, 1016}, {-1, -1}, {-2, -1}, {-3, -2}};
  for (const auto& c : cases) EXPECT_EQ(two.ToPixel(c.device), c.pixel) << c.device;

  // Device x 3..4 and y 3 touch pixels x 1..2 and y 1. A zero-width rect maps to an empty Rect,
  // and a default scale leaves rects unchanged.
  EXPECT_EQ(two.ToPixels({3, 3, 2, 1}), (Rect{1, 1, 2, 1}));  // every pixel it touches
  EXPECT_EQ(two.ToPixels({-3, 0, 2, 2}), (Rect{-2, 0, 2, 1}));
  EXPECT_EQ(two.ToPixels({4, 4, 0, 3}), Rect{});
  EXPECT_EQ(two.ToDevice({1, 2, 3, 4}), (Rect{2, 4, 6, 8}));
  EXPECT_EQ(DeviceScale().ToPixels({3, 5, 7, 9}), (Rect{3, 5, 7, 9}));
}

TEST(DeviceScaleTest, EnlargingShowsEachPixelOfTheAreaAsABlockAndNothingElse) {
  auto made = PixelBuffer::Create(3, 2);
  PixelBuffer& pixels = made.value();
  for (int y = 0; y < 2; ++y) {
    // Each pixel gets a distinct value, so a block copied from the wrong source pixel shows up.
    for (int x = 0; x < 3; ++x) pixels.At(x, y) = static_cast<std::uint32_t>(0x10 * (y + 1) + x + 1);
  }
  const DeviceScale three = DeviceScale::FromReported(3.0);
  auto made_device = PixelBuffer::Create(9, 6);
  PixelBuffer& device = made_device.value();
  // Partly outside the buffer: only its inside is shown.
  three.Enlarge(pixels, {1, 1, 5, 5}, device);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 9; ++x) {
      const bool inside = x >= 3 && y >= 3;
      EXPECT_EQ(device.At(x, y), inside ? pixels.At(x / 3, y / 3) : 0u) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace twilk
