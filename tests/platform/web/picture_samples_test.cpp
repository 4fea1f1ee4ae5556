// The picture's samples turned into its pixels where they lie, in the memory the pixels take: each
// pixel is what its own three samples make, whatever the number of pixels (the conversion works
// back through the memory in blocks, in ever shorter stretches), and nothing past the pixels is
// touched.
#include "platform/web/picture_samples.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/web/jpeg_colour.h"

namespace twilk {
namespace {

constexpr std::uint32_t kPast = 0xDEADBEEFu;  // the words after the pixels
constexpr std::size_t kPastWords = 4;

struct Case {
  PictureSamples samples;
  std::uint32_t (*expected)(std::uint8_t, std::uint8_t, std::uint8_t);
};

constexpr std::uint32_t Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
}

TEST(PictureSamplesTest, EveryPixelIsItsOwnSamplesConverted) {
  // A pixel or two; either side of the block converted at a time (256 pixels), and of two; lengths
  // whose stretches end unevenly; the program's picture (1024 x 946).
  const std::size_t counts[] = {1, 2, 3, 255, 256, 257, 258, 259, 383, 384, 385, 511, 512, 513, 1000, 4099, 65537,
                                1024 * 946};
  const Case cases[] = {{PictureSamples::kRgb, Rgb}, {PictureSamples::kJpegYcc, JpegYccToPixel}};
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> byte(0, 255);
  for (const Case& test : cases) {
    for (const std::size_t count : counts) {
      SCOPED_TRACE(::testing::Message() << "samples " << static_cast<int>(test.samples) << ", " << count << " pixels");
      std::vector<std::uint32_t> memory(count + kPastWords, kPast);
      // The planes fill three quarters of the pixels' memory; the last quarter holds whatever was
      // there before.
      auto* bytes = reinterpret_cast<std::uint8_t*>(memory.data());
      for (std::size_t i = 0; i < 4 * count; ++i) bytes[i] = static_cast<std::uint8_t>(byte(random));
      const std::vector<std::uint8_t> planes(bytes, bytes + 3 * count);

      PixelsFromSamples(memory.data(), count, test.samples);

      std::size_t wrong = 0;
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t expected = test.expected(planes[i], planes[count + i], planes[2 * count + i]);
        if (memory[i] != expected && wrong++ < 3) {
          ADD_FAILURE() << "pixel " << i << ": " << std::hex << memory[i] << " instead of " << expected;
        }
      }
      EXPECT_EQ(wrong, 0u);
      for (std::size_t i = count; i < memory.size(); ++i) EXPECT_EQ(memory[i], kPast) << "word " << i;
    }
  }
}

}  // namespace
}  // namespace twilk
