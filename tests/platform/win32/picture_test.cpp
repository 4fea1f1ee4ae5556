// DecodePicture over the Windows Imaging Component: exact pixels of a lossless image, the
// program's JPEG against ImageMagick's decoding of it, and what it makes of bad data.
#include "platform/win32/picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "support/reference_picture.h"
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

TEST(DecodePictureTest, DecodesTheProgramsJpegAsImageMagickDoes) {
  const auto decoded = DecodePicture(assets::PictureJpeg());
  ASSERT_TRUE(decoded.ok()) << decoded.error().description;
  const PixelBuffer& pixels = decoded.value();
  ASSERT_EQ(pixels.width(), 1024);
  ASSERT_EQ(pixels.height(), 946);

  const std::vector<std::uint8_t> rgb = testing::ReadReferencePicture();
  ASSERT_EQ(rgb.size(), 1024u * 946u * 3u) << "cannot read " << TWILK_PICTURE_RGB;
  // Two JPEG decoders may round a little differently, never more.
  int compared = 0;
  for (int y = 0; y < 946; y += 7) {
    for (int x = 0; x < 1024; x += 5) {
      const std::size_t at = (static_cast<std::size_t>(y) * 1024 + static_cast<std::size_t>(x)) * 3;
      const Colour colour = pixels.ColourAt(x, y);
      ASSERT_LE(std::abs(colour.Red() - rgb[at]), 4) << x << "," << y;
      ASSERT_LE(std::abs(colour.Green() - rgb[at + 1]), 4) << x << "," << y;
      ASSERT_LE(std::abs(colour.Blue() - rgb[at + 2]), 4) << x << "," << y;
      EXPECT_EQ(pixels.At(x, y) >> 24, 0u);
      ++compared;
    }
  }
  EXPECT_GT(compared, 25000);
}

TEST(DecodePictureTest, RefusesWhatIsNoPictureAsAnInvalidPicture) {
  const std::vector<std::uint8_t> jpeg(assets::PictureJpeg().begin(), assets::PictureJpeg().end());
  const std::vector<std::uint8_t> bmp = Bmp({{0x00123456}});
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"nothing", {}},
      {"text", {'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}},
      {"the JPEG's first 200 bytes", std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 200)},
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
