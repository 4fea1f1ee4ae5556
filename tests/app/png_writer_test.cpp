// twilk-render's PNG files: written as 8-bit RGB and read back by libpng as the pixels they were
// made of.
#include "app/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

namespace twilk {
namespace {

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
