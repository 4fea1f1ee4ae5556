// Checks the files the program carries inside it (twilk/assets.h): that they
// are embedded byte for byte, and that their structure is what the program and
// the credit for the photograph rely on.
#include "twilk/assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// An empty file embedded by the same build step as the assets.
extern const unsigned char twilk_assets_test_empty[];
extern const std::size_t twilk_assets_test_empty_size;

namespace {

using Bytes = std::span<const std::uint8_t>;

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint16_t Be16(Bytes b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}
std::uint32_t Be32(Bytes b, std::size_t at) {
  return std::uint32_t{Be16(b, at)} << 16 | Be16(b, at + 2);
}
std::uint16_t Le16(Bytes b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t Le32(Bytes b, std::size_t at) {
  return Le16(b, at) | std::uint32_t{Le16(b, at + 2)} << 16;
}
std::string_view Text(Bytes b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// ---------------------------------------------------------------- picture

struct JpegSegment {
  std::uint8_t marker;  // the byte after 0xFF
  Bytes payload;        // without the marker and the length field
};

// The segments from the one after SOI up to and including SOS; empty if the
// data is not a well-formed JPEG up to there.
std::vector<JpegSegment> JpegSegments(Bytes jpeg) {
  std::vector<JpegSegment> segments;
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return {};
  std::size_t at = 2;
  while (at + 4 <= jpeg.size()) {
    if (jpeg[at] != 0xFF) return {};
    const std::uint8_t marker = jpeg[at + 1];
    const std::size_t length = Be16(jpeg, at + 2);
    if (length < 2 || at + 2 + length > jpeg.size()) return {};
    segments.push_back({marker, jpeg.subspan(at + 4, length - 2)});
    if (marker == 0xDA) return segments;  // SOS: entropy-coded data follows
    at += 2 + length;
  }
  return {};
}

std::optional<JpegSegment> FindSegment(const std::vector<JpegSegment>& segments,
                                       std::uint8_t marker) {
  for (const auto& s : segments)
    if (s.marker == marker) return s;
  return std::nullopt;
}

// The data of the IPTC resource (0x0404) of a Photoshop 3.0 APP13 payload.
std::optional<Bytes> IptcOfPhotoshopSegment(Bytes app13) {
  constexpr std::string_view kSignature{"Photoshop 3.0\0", 14};
  if (!Text(app13).starts_with(kSignature)) return std::nullopt;
  std::size_t at = kSignature.size();
  // Resources: "8BIM", id, Pascal-string name padded to even, size, data padded to even.
  while (at + 6 < app13.size() && Text(app13.subspan(at, 4)) == "8BIM") {
    const std::uint16_t id = Be16(app13, at + 4);
    std::size_t name = 1 + app13[at + 6];
    name += name % 2;
    const std::size_t size_at = at + 6 + name;
    if (size_at + 4 > app13.size()) return std::nullopt;
    const std::size_t size = Be32(app13, size_at);
    if (size_at + 4 + size > app13.size()) return std::nullopt;
    if (id == 0x0404) return app13.subspan(size_at + 4, size);
    at = size_at + 4 + size + size % 2;
  }
  return std::nullopt;
}

// The value of IPTC dataset record:dataset, if present.
std::optional<std::string> IptcValue(Bytes iptc, std::uint8_t record, std::uint8_t dataset) {
  std::size_t at = 0;
  while (at + 5 <= iptc.size() && iptc[at] == 0x1C) {
    const std::size_t length = Be16(iptc, at + 3);
    if (length & 0x8000 || at + 5 + length > iptc.size()) return std::nullopt;
    if (iptc[at + 1] == record && iptc[at + 2] == dataset)
      return std::string(Text(iptc.subspan(at + 5, length)));
    at += 5 + length;
  }
  return std::nullopt;
}

TEST(EmbeddedFiles, MatchTheirSourceFilesByteForByte) {
  const struct {
    const char* file;
    Bytes embedded;
  } cases[] = {
      {"picture.jpg", twilk::assets::PictureJpeg()},
      {"twilk.ico", twilk::assets::IconIco()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<std::uint8_t> on_disk =
        ReadFile(std::string(TWILK_ASSETS_SOURCE_DIR) + "/" + c.file);
    ASSERT_FALSE(on_disk.empty());
    EXPECT_TRUE(std::ranges::equal(c.embedded, on_disk));
  }
}

TEST(EmbeddedFiles, EmptyFileGivesSizeZero) {
  EXPECT_EQ(twilk_assets_test_empty_size, 0u);
  EXPECT_EQ(twilk_assets_test_empty[0], 0u);  // the array still has its one filler byte
}

TEST(PictureJpeg, StartsWithJfif102At72Dpi) {
  const Bytes jpeg = twilk::assets::PictureJpeg();
  const auto segments = JpegSegments(jpeg);
  ASSERT_FALSE(segments.empty()) << "not a well-formed JPEG";
  const JpegSegment& app0 = segments.front();
  ASSERT_EQ(app0.marker, 0xE0) << "APP0 does not come right after SOI";
  ASSERT_GE(app0.payload.size(), 14u);
  EXPECT_EQ(Text(app0.payload.first(5)), std::string_view("JFIF\0", 5));
  EXPECT_EQ(app0.payload[5], 1);  // version 1.02
  EXPECT_EQ(app0.payload[6], 2);
  EXPECT_EQ(app0.payload[7], 1);  // units: dots per inch
  EXPECT_EQ(Be16(app0.payload, 8), 72);
  EXPECT_EQ(Be16(app0.payload, 10), 72);
}

TEST(PictureJpeg, IsBaseline1024x946WithThreeComponents) {
  const Bytes jpeg = twilk::assets::PictureJpeg();
  const auto segments = JpegSegments(jpeg);
  ASSERT_FALSE(segments.empty()) << "not a well-formed JPEG";

  const auto sof0 = FindSegment(segments, 0xC0);
  ASSERT_TRUE(sof0.has_value()) << "no baseline SOF0 frame";
  ASSERT_GE(sof0->payload.size(), 6u + 3 * 3);
  EXPECT_EQ(sof0->payload[0], 8);                // bits per sample
  EXPECT_EQ(Be16(sof0->payload, 1), 946);        // height
  EXPECT_EQ(Be16(sof0->payload, 3), 1024);       // width
  EXPECT_EQ(sof0->payload[5], 3);                // components: Y, Cb, Cr
  for (std::uint8_t m : {0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF})
    EXPECT_FALSE(FindSegment(segments, m).has_value()) << "frame marker 0xFF" << std::hex << +m;

  ASSERT_GE(jpeg.size(), 2u);
  EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);  // EOI
  EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
}

TEST(PictureJpeg, CarriesOnlyJfifAndThePhotographsCredit) {
  const auto segments = JpegSegments(twilk::assets::PictureJpeg());
  ASSERT_FALSE(segments.empty()) << "not a well-formed JPEG";

  for (const auto& s : segments) {
    const bool metadata = (s.marker >= 0xE0 && s.marker <= 0xEF) || s.marker == 0xFE;
    if (metadata) {
      EXPECT_TRUE(s.marker == 0xE0 || s.marker == 0xED)
          << "unexpected metadata segment 0xFF" << std::hex << +s.marker;
    }
  }

  const auto app13 = FindSegment(segments, 0xED);
  ASSERT_TRUE(app13.has_value()) << "no APP13 segment";
  const auto iptc = IptcOfPhotoshopSegment(app13->payload);
  ASSERT_TRUE(iptc.has_value()) << "APP13 is not a Photoshop 3.0 segment with IPTC data";

  EXPECT_EQ(IptcValue(*iptc, 2, 80), "Aitzol Berasategi");  // By-line
  const std::string copyright = IptcValue(*iptc, 2, 116).value_or("");
  EXPECT_NE(copyright.find("CC BY 4.0"), std::string::npos) << copyright;
  EXPECT_NE(copyright.find("https://creativecommons.org/licenses/by/4.0/"), std::string::npos)
      << copyright;
  const std::string caption = IptcValue(*iptc, 2, 120).value_or("");  // Caption-Abstract
  EXPECT_NE(Lower(caption).find("cropped and resized"), std::string::npos) << caption;
}

// ------------------------------------------------------------------- icon

constexpr std::size_t kIconFileSize = 1078;
constexpr std::size_t kIconDirectorySize = 6 + 2 * 16;

TEST(IconIco, HasHeaderForTwoImagesThatFillTheFile) {
  const Bytes ico = twilk::assets::IconIco();
  ASSERT_EQ(ico.size(), kIconFileSize);
  EXPECT_EQ(Le16(ico, 0), 0);  // reserved
  EXPECT_EQ(Le16(ico, 2), 1);  // type: icon
  ASSERT_EQ(Le16(ico, 4), 2);  // images

  // The images follow the directory, one after the other, up to the end.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> extents;  // offset, size
  for (std::size_t i = 0; i < 2; ++i)
    extents.emplace_back(Le32(ico, 6 + 16 * i + 12), Le32(ico, 6 + 16 * i + 8));
  std::ranges::sort(extents);
  std::size_t expected_offset = kIconDirectorySize;
  for (const auto& [offset, size] : extents) {
    EXPECT_EQ(offset, expected_offset);
    expected_offset = offset + std::size_t{size};
  }
  EXPECT_EQ(expected_offset, ico.size());
}

struct IconImageCase {
  std::size_t index;  // in the directory
  int size;           // width = height
  std::size_t bytes;  // header + palette + XOR bitmap + AND mask
};

void PrintTo(const IconImageCase& c, std::ostream* os) {
  *os << c.size << "x" << c.size << " (image " << c.index << ")";
}

class IconImage : public testing::TestWithParam<IconImageCase> {};

TEST_P(IconImage, Is16ColourBitmapWithMask) {
  const IconImageCase c = GetParam();
  const Bytes ico = twilk::assets::IconIco();
  ASSERT_EQ(ico.size(), kIconFileSize);

  const std::size_t entry = 6 + 16 * c.index;
  EXPECT_EQ(ico[entry + 0], c.size);      // width
  EXPECT_EQ(ico[entry + 1], c.size);      // height
  EXPECT_EQ(ico[entry + 2], 16);          // colours
  EXPECT_EQ(ico[entry + 3], 0);           // reserved
  EXPECT_EQ(Le16(ico, entry + 4), 1);     // planes
  EXPECT_EQ(Le16(ico, entry + 6), 4);     // bits per pixel
  const std::uint32_t size = Le32(ico, entry + 8);
  const std::uint32_t offset = Le32(ico, entry + 12);
  ASSERT_EQ(size, c.bytes);
  ASSERT_LE(std::size_t{offset} + size, ico.size());
  const Bytes image = ico.subspan(offset, size);

  // BITMAPINFOHEADER
  EXPECT_EQ(Le32(image, 0), 40u);                                // biSize
  EXPECT_EQ(static_cast<std::int32_t>(Le32(image, 4)), c.size);  // biWidth
  EXPECT_EQ(static_cast<std::int32_t>(Le32(image, 8)), 2 * c.size);  // biHeight: XOR + AND
  EXPECT_EQ(Le16(image, 12), 1);                                 // biPlanes
  EXPECT_EQ(Le16(image, 14), 4);                                 // biBitCount
  EXPECT_EQ(Le32(image, 16), 0u);                                // biCompression: BI_RGB
  const std::uint32_t colours_used = Le32(image, 32);
  EXPECT_TRUE(colours_used == 0 || colours_used == 16) << colours_used;

  const Bytes palette = image.subspan(40, 16 * 4);
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(palette[4 * i + 3], 0) << "palette entry " << i;

  // Rows are padded to 4 bytes; the XOR bitmap and the AND mask fill the rest.
  const std::size_t xor_stride = (c.size * 4 + 31) / 32 * 4;
  const std::size_t and_stride = (c.size + 31) / 32 * 4;
  ASSERT_EQ(image.size(), 40 + palette.size() + (xor_stride + and_stride) * c.size);
  const Bytes xor_bits = image.subspan(40 + palette.size(), xor_stride * c.size);
  const Bytes and_bits = image.subspan(40 + palette.size() + xor_bits.size());

  // Transparent pixels must be black in the XOR bitmap, or they show as
  // inverted screen; and the icon must show something.
  int opaque = 0;
  for (int y = 0; y < c.size; ++y) {
    for (int x = 0; x < c.size; ++x) {
      const bool transparent = and_bits[y * and_stride + x / 8] & (0x80 >> (x % 8));
      const int colour = (xor_bits[y * xor_stride + x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
      if (transparent) {
        EXPECT_EQ(colour, 0) << "pixel " << x << "," << y;
      } else {
        ++opaque;
      }
    }
  }
  EXPECT_GT(opaque, c.size * c.size / 2);
}

INSTANTIATE_TEST_SUITE_P(BothSizes, IconImage,
                         testing::Values(IconImageCase{0, 32, 744}, IconImageCase{1, 16, 296}),
                         [](const testing::TestParamInfo<IconImageCase>& info) {
                           return std::to_string(info.param.size) + "x" +
                                  std::to_string(info.param.size);
                         });

}  // namespace
