// DecodePicture over the Windows Imaging Component: the shared decoder suite within WIC's rounding,
// and what only it decodes: exact pixels of a lossless image, a bitmap cut short.
#include "platform/win32/picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/picture_decoder_suite.h"
#include "twilk/assets.h"

namespace twilk {
namespace {

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A bottom-up 24-bit BMP file of the given rows (top row first), 0x00RRGGBB pixels.
std::vector<std::uint8_t> Bmp(const std::vector<std::vector<std::uint32_t>>& rows) {
  const int width = static_cast<int>(rows.front().size());
  const int height = static_cast<int>(rows.size());
  const int stride = (width * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> file;
  file.push_back('B');
  file.push_back('M');
  PutLe(file, static_cast<std::uint32_t>(54 + stride * height), 4);
  PutLe(file, 0, 4);
  PutLe(file, 54, 4);
  PutLe(file, 40, 4);
  PutLe(file, static_cast<std::uint32_t>(width), 4);
  PutLe(file, static_cast<std::uint32_t>(height), 4);
  PutLe(file, 1, 2);
  PutLe(file, 24, 2);
  for (int i = 0; i < 6; ++i) PutLe(file, 0, 4);
  for (int y = height - 1; y >= 0; --y) {
    for (std::uint32_t pixel : rows[static_cast<std::size_t>(y)]) PutLe(file, pixel, 3);  // blue, green, red
    for (int pad = width * 3; pad < stride; ++pad) file.push_back(0);
  }
  return file;
}

TEST(DecodePictureTest, GivesTheExactPixelsOfALosslessImageInTheirRows) {
  const std::vector<std::vector<std::uint32_t>> rows = {
      {0x00FF0000, 0x0000FF00, 0x000000FF},
      {0x00FFFF00, 0x00030043, 0x00FFFFFF},
  };
  const auto decoded = DecodePicture(Bmp(rows));
  ASSERT_TRUE(decoded.ok()) << decoded.error().description;
  const PixelBuffer& pixels = decoded.value();
  ASSERT_EQ(pixels.width(), 3);
  ASSERT_EQ(pixels.height(), 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(pixels.At(x, y), rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) << x << "," << y;
    }
  }
}

// The Windows Imaging Component's JPEG decoder rounds its own way: never by more than 4.
using testing::PictureDecoderTest;

INSTANTIATE_TEST_SUITE_P(Win32, PictureDecoderTest,
                         ::testing::Values(testing::PictureDecoder{"Wic", &DecodePicture, 4}),
                         [](const auto& info) { return info.param.name; });

TEST(DecodePictureTest, RefusesABitmapCutShortAsAnInvalidPicture) {
  const std::vector<std::uint8_t> bmp = Bmp({{0x00123456}});
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"a bitmap's first 30 bytes", std::vector<std::uint8_t>(bmp.begin(), bmp.begin() + 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto decoded = DecodePicture(c.bytes);
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().number, error::kInvalidPicture);
    EXPECT_EQ(decoded.error().description.rfind("Invalid picture", 0), 0u) << decoded.error().description;
  }
}

}  // namespace
}  // namespace twilk
