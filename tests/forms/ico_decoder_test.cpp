// The .ico decoder: the program's own icon, small hand-made files of each palette depth, and
// damaged files, which must be refused rather than read out of bounds.
#include "forms/ico_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "twilk/assets.h"

namespace twilk {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kBlack = 0xFF000000;

// 3 x 2 pixels at 4 bits with a 4-colour palette. Top row red, green (masked out), blue; bottom
// row black, blue, red. Rows are stored bottom first and padded to 4 bytes.
const Bytes kSmallIcon = {
    0x00, 0x00, 0x01, 0x00, 0x01, 0x00,                          // icon, one image
    0x03, 0x02, 0x04, 0x00, 0x01, 0x00, 0x04, 0x00,              // 3 x 2, 4 colours, 1 plane, 4 bits
    0x48, 0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00,              // 72 bytes at 22
    0x28, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,              // header size, width
    0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00,              // height with mask, planes, bits
    0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00,              // no compression, image size
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              // resolution
    0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,              // 4 colours used
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00,              // black, red (blue, green, red, 0)
    0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,              // green, blue
    0x03, 0x10, 0x00, 0x00, 0x12, 0x30, 0x00, 0x00,              // colours: bottom row, top row
    0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00,              // mask: bottom row, top row
};
constexpr std::size_t kEntry = 6;
constexpr std::size_t kHeader = 22;

TEST(IcoDecoderTest, SmallIconRowsNibblesAndMask) {
  auto decoded = DecodeIco(kSmallIcon);
  ASSERT_TRUE(decoded.ok()) << decoded.error().description;
  ASSERT_EQ(decoded.value().size(), 1u);
  const IconImage& image = decoded.value()[0];
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.pixels, (std::vector<std::uint32_t>{kRed, kGreen & 0x00FFFFFF, kBlue, kBlack, kBlue, kRed}));
}

// Packs palette indices at `bits` per pixel the way the file stores them, with an empty mask.
Bytes PaletteIcon(int bits, int width, const std::vector<int>& top_row_first, int height) {
  const int stride = (width * bits + 31) / 32 * 4;
  const int mask_stride = (width + 31) / 32 * 4;
  Bytes colours(static_cast<std::size_t>(stride * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int bit = x * bits;
      const int index = top_row_first[static_cast<std::size_t>(y * width + x)];
      colours[static_cast<std::size_t>((height - 1 - y) * stride + bit / 8)] |=
          static_cast<std::uint8_t>(index << (8 - bits - bit % 8));
    }
  }
  const std::uint32_t data_size = 40 + 8 + static_cast<std::uint32_t>(colours.size() + mask_stride * height);
  auto le = [](Bytes& out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  Bytes file;
  le(file, 0, 2), le(file, 1, 2), le(file, 1, 2);
  le(file, static_cast<std::uint32_t>(width), 1), le(file, static_cast<std::uint32_t>(height), 1), le(file, 2, 1),
      le(file, 0, 1), le(file, 1, 2), le(file, static_cast<std::uint32_t>(bits), 2), le(file, data_size, 4),
      le(file, 22, 4);
  le(file, 40, 4), le(file, static_cast<std::uint32_t>(width), 4), le(file, static_cast<std::uint32_t>(2 * height), 4),
      le(file, 1, 2), le(file, static_cast<std::uint32_t>(bits), 2);
  le(file, 0, 4), le(file, 0, 4), le(file, 0, 4), le(file, 0, 4), le(file, 2, 4), le(file, 0, 4);
  le(file, 0x000000FF, 4), le(file, 0x00FF0000, 4);  // two colours: blue, red
  file.insert(file.end(), colours.begin(), colours.end());
  file.resize(file.size() + static_cast<std::size_t>(mask_stride * height));
  return file;
}

struct DepthCase {
  int bits;
  int width;
  friend void PrintTo(const DepthCase& c, std::ostream* out) { *out << c.bits << " bits, " << c.width << " wide"; }
};

class IcoDepthTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(IcoDepthTest, EveryPixelFindsItsColour) {
  const auto [bits, width] = GetParam();
  constexpr int kHeight = 2;
  // An uneven pattern, so that a pixel read from the wrong bits or row shows.
  std::vector<int> indices;
  for (int i = 0; i < width * kHeight; ++i) indices.push_back((i * 7 / 3) % 2);
  auto decoded = DecodeIco(PaletteIcon(bits, width, indices, kHeight));
  ASSERT_TRUE(decoded.ok()) << decoded.error().description;
  std::vector<std::uint32_t> expected;
  for (int index : indices) expected.push_back(index == 0 ? kBlue : kRed);
  EXPECT_EQ(decoded.value().at(0).pixels, expected);
}

INSTANTIATE_TEST_SUITE_P(Depths, IcoDepthTest,
                         ::testing::Values(DepthCase{1, 11}, DepthCase{4, 5}, DepthCase{8, 3}),
                         [](const auto& info) { return std::to_string(info.param.bits) + "Bits"; });

TEST(IcoDecoderTest, ProgramIconHasBothSizesWithTransparentCorners) {
  auto decoded = DecodeIco(assets::IconIco());
  ASSERT_TRUE(decoded.ok()) << decoded.error().description;
  const auto& images = decoded.value();
  ASSERT_EQ(images.size(), 2u);
  for (const auto& [index, side] : {std::pair{0, 32}, std::pair{1, 16}}) {
    SCOPED_TRACE(side);
    const IconImage& image = images[static_cast<std::size_t>(index)];
    ASSERT_EQ(image.width, side);
    ASSERT_EQ(image.height, side);
    ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(side * side));
    auto at = [&](int x, int y) { return image.pixels[static_cast<std::size_t>(y * side + x)]; };
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{side - 1, 0}, std::pair{0, side - 1}, std::pair{side - 1, side - 1}}) {
      EXPECT_EQ(at(x, y) >> 24, 0u) << "corner " << x << "," << y;
    }
    // The sun's white-hot core in the middle.
    EXPECT_EQ(at(side / 2, side / 2), 0xFFFFFFFFu);
  }
  // The outermost ring at the top edge: aqua on the large image, the blue rim on the small one.
  EXPECT_EQ(images[0].pixels[1 * 32 + 16], 0xFF00FFFFu);
  EXPECT_EQ(images[1].pixels[0 * 16 + 8], kBlue);
}

struct BrokenCase {
  std::string name;
  std::function<void(Bytes&)> damage;
  // GoogleTest prints a case by its name rather than its bytes.
  friend void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }
};

void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

class IcoBrokenTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(IcoBrokenTest, IsAnInvalidPicture) {
  Bytes bytes = kSmallIcon;
  GetParam().damage(bytes);
  auto decoded = DecodeIco(bytes);
  ASSERT_FALSE(decoded.ok());
  EXPECT_EQ(decoded.error().number, error::kInvalidPicture);
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, IcoBrokenTest,
    ::testing::Values(
        BrokenCase{"Empty", [](Bytes& b) { b.clear(); }},
        BrokenCase{"DirectoryOnlyPartly", [](Bytes& b) { b.resize(5); }},
        BrokenCase{"CursorNotIcon", [](Bytes& b) { b[2] = 2; }},
        BrokenCase{"NoImages", [](Bytes& b) { b[4] = 0; }},
        BrokenCase{"MoreEntriesThanTheFileHolds", [](Bytes& b) { b[4] = 9; }},
        BrokenCase{"ImageOffsetPastTheEnd", [](Bytes& b) { Put32(b, kEntry + 12, 0xFFFFFFF0u); }},
        BrokenCase{"ImageSizePastTheEnd", [](Bytes& b) { Put32(b, kEntry + 8, 0xFFFFFFF0u); }},
        BrokenCase{"ImageCutShort", [](Bytes& b) { b.resize(b.size() - 1); Put32(b, kEntry + 8, 71); }},
        BrokenCase{"OldBitmapHeader", [](Bytes& b) { Put32(b, kHeader, 12); }},
        BrokenCase{"Png", [](Bytes& b) { b[kHeader] = 0x89, b[kHeader + 1] = 'P', b[kHeader + 2] = 'N', b[kHeader + 3] = 'G'; }},
        BrokenCase{"TrueColour", [](Bytes& b) { b[kHeader + 14] = 24; }},
        BrokenCase{"Compressed", [](Bytes& b) { b[kHeader + 16] = 2; }},
        BrokenCase{"PaletteLargerThanTheDepthAllows", [](Bytes& b) { b[kHeader + 32] = 17; }},
        BrokenCase{"ColourOutsideThePalette", [](Bytes& b) { b[kHeader + 32] = 3; }},
        BrokenCase{"OddStoredHeight", [](Bytes& b) { b[kHeader + 8] = 5; }},
        BrokenCase{"ZeroWidth", [](Bytes& b) { b[kHeader + 4] = 0; }},
        BrokenCase{"NegativeWidth", [](Bytes& b) { Put32(b, kHeader + 4, 0xFFFFFFFDu); }},
        BrokenCase{"HugeHeight", [](Bytes& b) { Put32(b, kHeader + 8, 0x7FFFFFFEu); }},
        BrokenCase{"DirectorySizeDisagrees", [](Bytes& b) { b[kEntry] = 4; }}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

}  // namespace
}  // namespace twilk
