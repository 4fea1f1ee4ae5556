// The form tests' own resources: the test picture read back to its exact pixels, which every
// "the rest is untouched" check of the form tests relies on.
#include "platform/sdl/test_form.h"

#include <gtest/gtest.h>

namespace twilk {
namespace {

TEST(TestResourcesTest, DecodesTheTestPictureToItsExactPixels) {
  const auto decoded = testing::TestResources().DecodePicture(testing::PictureBmp());
  ASSERT_TRUE(decoded.ok()) << decoded.error().description;
  ASSERT_EQ(decoded.value().width(), testing::kPictureWidth);
  ASSERT_EQ(decoded.value().height(), testing::kPictureHeight);
  for (int y = 0; y < testing::kPictureHeight; ++y) {
    for (int x = 0; x < testing::kPictureWidth; ++x) {
      ASSERT_EQ(decoded.value().At(x, y), testing::PicturePixel(x, y)) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace twilk
