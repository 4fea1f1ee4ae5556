// The SDL build's pictures: the program's JPEG decoded exactly as libjpeg's usual decoding gives it
// (ImageMagick's, made at build time) with the top byte of every pixel clear, BMPs through SDL,
// what is refused as an invalid picture, and PNG files that read back as the pixels they were made of.
#include "platform/sdl/picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "platform/x11/test_form.h"
#include "support/reference_picture.h"
#include "twilk/assets.h"

namespace twilk {
namespace {

TEST(DecodePictureTest, DecodesTheProgramsJpegExactlyAsLibjpegDoesWithTheTopByteClear) {
  const auto decoded = DecodePicture(assets::PictureJpeg());
  ASSERT_TRUE(decoded.ok()) << decoded.error().description;
  const PixelBuffer& pixels = decoded.value();
  ASSERT_EQ(pixels.width(), 1024);
  ASSERT_EQ(pixels.height(), 946);

  const std::vector<std::uint8_t> rgb = testing::ReadReferencePicture();
  ASSERT_EQ(rgb.size(), 1024u * 946u * 3u) << "cannot read " << TWILK_PICTURE_RGB;
  // Exactly: every colour a run samples from the picture comes from these pixels.
  int differing = 0;
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * 1024 + static_cast<std::size_t>(x)) * 3;
      const std::uint32_t expected = std::uint32_t{rgb[at]} << 16 | std::uint32_t{rgb[at + 1]} << 8 | rgb[at + 2];
      if (pixels.At(x, y) != expected && differing++ < 5) {
        ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << pixels.At(x, y) << " instead of " << expected;
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST(DecodePictureTest, DecodesABmpToItsExactPixels) {
  const auto decoded = DecodePicture(testing::PictureBmp());
  ASSERT_TRUE(decoded.ok()) << decoded.error().description;
  ASSERT_EQ(decoded.value().width(), testing::kPictureWidth);
  ASSERT_EQ(decoded.value().height(), testing::kPictureHeight);
  for (int y = 0; y < testing::kPictureHeight; ++y) {
    for (int x = 0; x < testing::kPictureWidth; ++x) {
      ASSERT_EQ(decoded.value().At(x, y), testing::PicturePixel(x, y)) << x << "," << y;
    }
  }
}

TEST(DecodePictureTest, RefusesWhatIsNoPictureAsAnInvalidPicture) {
  const std::vector<std::uint8_t> jpeg(assets::PictureJpeg().begin(), assets::PictureJpeg().end());
  const std::vector<std::uint8_t> bmp = testing::PictureBmp();
  // The JPEG with its frame header's precision (the byte after the SOF0 marker's length) spoilt.
  std::vector<std::uint8_t> bad_frame = jpeg;
  for (std::size_t i = 2; i + 4 < bad_frame.size(); ++i) {
    if (bad_frame[i] == 0xFF && bad_frame[i + 1] == 0xC0) {
      bad_frame[i + 4] = 3;
      break;
    }
  }
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"nothing", {}},
      {"text", {'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}},
      {"a JPEG's start marker alone", {0xFF, 0xD8, 0xFF}},
      {"the JPEG's first 200 bytes", std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 200)},
      {"the JPEG with a frame of 3-bit samples", bad_frame},
      {"a bitmap's first 30 bytes", std::vector<std::uint8_t>(bmp.begin(), bmp.begin() + 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto decoded = DecodePicture(c.bytes);
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().number, error::kInvalidPicture);
    EXPECT_EQ(decoded.error().description.rfind("Invalid picture: ", 0), 0u) << decoded.error().description;
  }
}

TEST(EncodePngTest, WritesAnRgbFileThatReadsBackAsTheSamePixels) {
  auto created = PixelBuffer::Create(3, 2);
  ASSERT_TRUE(created.ok());
  PixelBuffer& pixels = created.value();
  const std::uint32_t colours[] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF, 0x00030043, 0x00000000};
  for (int i = 0; i < 6; ++i) pixels.At(i % 3, i / 3) = colours[i];

  const auto encoded = EncodePng(pixels);
  ASSERT_TRUE(encoded.ok()) << encoded.error().description;
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_memory(&image, encoded.value().data(), encoded.value().size()), 0) << image.message;
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  EXPECT_EQ(image.format, PNG_FORMAT_RGB);  // no alpha channel: the top byte is not written
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
  for (int i = 0; i < 6; ++i) {
    const std::uint32_t read = std::uint32_t{rgb[i * 3]} << 16 | std::uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
    EXPECT_EQ(read, colours[i]) << i;
  }
}

}  // namespace
}  // namespace twilk
