// The Linux picture: the program's JPEG decoded exactly as libjpeg's usual decoding gives it
// (ImageMagick's, made at build time) with the top byte of every pixel clear, and what is refused as
// an invalid picture.
#include "platform/linux/picture.h"

#include <gtest/gtest.h>

#include <vector>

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

TEST(DecodePictureTest, RefusesWhatIsNoPictureAsAnInvalidPicture) {
  const std::vector<std::uint8_t> jpeg(assets::PictureJpeg().begin(), assets::PictureJpeg().end());
  // The JPEG with its frame header's precision (the byte after the SOF0 marker's length) spoilt.
  std::vector<std::uint8_t> bad_frame = jpeg;
  for (std::size_t i = 2; i + 4 < bad_frame.size(); ++i) {
    if (bad_frame[i] == 0xFF && bad_frame[i + 1] == 0xC0) {
      bad_frame[i + 4] = 3;
      break;
    }
  }
  std::vector<std::uint8_t> junk_first = jpeg;
  junk_first.insert(junk_first.begin(), 0);
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"nothing", {}},
      {"text", {'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}},
      {"a JPEG's start marker alone", {0xFF, 0xD8, 0xFF}},
      {"the JPEG's first 200 bytes", std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 200)},
      {"the JPEG with a frame of 3-bit samples", bad_frame},
      {"a bitmap's file header", {'B', 'M', 0x46, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0}},
      {"the JPEG after a byte of junk", junk_first},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto decoded = DecodePicture(c.bytes);
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().number, error::kInvalidPicture);
    EXPECT_EQ(decoded.error().description.rfind("Invalid picture: ", 0), 0u) << decoded.error().description;
  }
}

}  // namespace
}  // namespace twilk
