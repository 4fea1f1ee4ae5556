// The Linux picture: the shared decoder suite with no tolerance (libjpeg-turbo is libjpeg), and the
// JPEG-like data only a JPEG decoder could mistake for a picture.
#include "platform/linux/picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/picture_decoder_suite.h"
#include "twilk/assets.h"

namespace twilk {
namespace {

// libjpeg-turbo itself: exactly its usual decoding.
using testing::PictureDecoderTest;

INSTANTIATE_TEST_SUITE_P(Linux, PictureDecoderTest,
                         ::testing::Values(testing::PictureDecoder{"LibjpegTurbo", &DecodePicture, 0}),
                         [](const auto& info) { return info.param.name; });

TEST(DecodePictureTest, RefusesWhatLibjpegWouldMistakeForAPictureAsAnInvalidPicture) {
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
