// What every platform's picture decoder must do, written once and run against each: the program's
// JPEG against libjpeg's usual decoding (ImageMagick's, made at build time), within the decoder's
// own tolerance, with the top byte of every pixel clear; and what is no picture refused as an
// invalid picture. A platform's picture test instantiates PictureDecoderTest with its decoder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "support/reference_picture.h"
#include "surface/pixel_buffer.h"
#include "twilk/assets.h"

namespace twilk::testing {

struct PictureDecoder {
  std::string name;
  Result<PixelBuffer> (*decode)(std::span<const std::uint8_t> bytes);
  // How far a channel may lie from libjpeg's own decoding: 0 where libjpeg decodes, a little where
  // another decoder rounds its own way.
  int tolerance;
  friend void PrintTo(const PictureDecoder& decoder, std::ostream* out) { *out << decoder.name; }
};

class PictureDecoderTest : public ::testing::TestWithParam<PictureDecoder> {};

TEST_P(PictureDecoderTest, DecodesTheProgramsJpegAsLibjpegDoesWithTheTopByteClear) {
  const PictureDecoder& decoder = GetParam();
  const auto decoded = decoder.decode(assets::PictureJpeg());
  ASSERT_TRUE(decoded.ok()) << decoded.error().description;
  const PixelBuffer& pixels = decoded.value();
  ASSERT_EQ(pixels.width(), kReferenceWidth);
  ASSERT_EQ(pixels.height(), kReferenceHeight);

  const std::vector<std::uint8_t> rgb = ReadReferencePicture();
  ASSERT_EQ(rgb.size(), std::size_t{kReferenceWidth} * kReferenceHeight * 3) << "cannot read " << TWILK_PICTURE_RGB;
  // Every pixel: every colour a run samples from the picture comes from these.
  int differing = 0;
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * kReferenceWidth + static_cast<std::size_t>(x)) * 3;
      const std::uint32_t pixel = pixels.At(x, y);
      const int channels[3] = {static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
                               static_cast<int>(pixel & 0xFF)};
      bool near = (pixel >> 24) == 0;
      for (int c = 0; c < 3; ++c) near = near && std::abs(channels[c] - rgb[at + static_cast<std::size_t>(c)]) <= decoder.tolerance;
      if (!near && differing++ < 5) {
        ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << pixel << " against " << int{rgb[at]} << ","
                      << int{rgb[at + 1]} << "," << int{rgb[at + 2]};
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST_P(PictureDecoderTest, RefusesWhatIsNoPictureAsAnInvalidPicture) {
  const std::vector<std::uint8_t> jpeg(assets::PictureJpeg().begin(), assets::PictureJpeg().end());
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"nothing", {}},
      {"text", {'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}},
      {"a JPEG's start marker alone", {0xFF, 0xD8, 0xFF}},
      {"the JPEG's first 200 bytes", std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 200)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto decoded = GetParam().decode(c.bytes);
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().number, error::kInvalidPicture);
    EXPECT_EQ(decoded.error().description.rfind("Invalid picture", 0), 0u) << decoded.error().description;
  }
}

}  // namespace twilk::testing
