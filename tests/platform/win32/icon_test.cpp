// The window class's icons: an .ico image made into an icon keeps its colours, alpha and rows in
// order, with the mask over exactly the transparent pixels; the .ico stands in for the executable's
// icon resource, which this test program has none of.
#include "platform/win32/icon.h"

#include <gtest/gtest.h>

#include <vector>

#include "twilk/assets.h"

namespace twilk {
namespace {

// A square image whose every pixel differs from its neighbours, with a diagonal band transparent.
IconImage Pattern(int side, std::uint32_t tint) {
  IconImage image{side, side, {}};
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const bool transparent = (x + 2 * y) % 7 == 0;
      const auto rgb = static_cast<std::uint32_t>((x * 7) << 16 | (y * 5) << 8) | tint;
      image.pixels.push_back(transparent ? 0 : 0xFF000000u | rgb);
    }
  }
  return image;
}

struct IconParts {
  int colour_bits = 0;                 // per pixel
  std::vector<std::uint32_t> colours;  // 0xAARRGGBB, top row first
  std::vector<bool> masked;
  int mask_width = 0;
};

// The icon's bitmaps as the system keeps them, read row by row from the top (GetBitmapBits' order,
// whatever DIB layout made them).
IconParts PartsOf(HICON icon, int side) {
  IconParts parts;
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return parts;
  BITMAP mask{};
  GetObjectW(info.hbmMask, sizeof mask, &mask);
  parts.mask_width = mask.bmWidth;
  if (info.hbmColor != nullptr) {
    BITMAP colour{};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    parts.colour_bits = colour.bmBitsPixel;
    if (colour.bmBitsPixel == 32 && colour.bmWidth == side && colour.bmHeight == side) {
      parts.colours.resize(static_cast<std::size_t>(side * side));
      GetBitmapBits(info.hbmColor, static_cast<LONG>(parts.colours.size() * 4), parts.colours.data());
    }
    DeleteObject(info.hbmColor);
  }
  // A monochrome bitmap's rows are whole 16-bit words.
  const int stride = (mask.bmWidth + 15) / 16 * 2;
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride * mask.bmHeight));
  GetBitmapBits(info.hbmMask, static_cast<LONG>(bits.size()), bits.data());
  for (int y = 0; y < side && y < mask.bmHeight; ++y) {
    for (int x = 0; x < side && x < mask.bmWidth; ++x) {
      parts.masked.push_back((bits[static_cast<std::size_t>(y * stride + x / 8)] & (0x80 >> (x % 8))) != 0);
    }
  }
  DeleteObject(info.hbmMask);
  return parts;
}

TEST(IconTest, MakesTheImageOfTheSizeAskedWithItsColoursAlphaAndMask) {
  const std::vector<IconImage> images{Pattern(32, 0x11), Pattern(16, 0x22)};
  for (const IconImage& image : images) {
    SCOPED_TRACE(image.width);
    HICON icon = IconFromImages(images, image.width);
    ASSERT_NE(icon, nullptr);
    const IconParts parts = PartsOf(icon, image.width);
    DestroyIcon(icon);
    EXPECT_EQ(parts.mask_width, image.width);
    EXPECT_EQ(parts.colour_bits, 32);
    EXPECT_EQ(parts.colours, image.pixels);
    ASSERT_EQ(parts.masked.size(), image.pixels.size());
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
      EXPECT_EQ(parts.masked[i], image.pixels[i] == 0) << "pixel " << i;
    }
  }
  EXPECT_EQ(IconFromImages(images, 48), nullptr);
  EXPECT_EQ(IconFromImages({}, 32), nullptr);
}

TEST(IconTest, TheClassIconsComeFromTheDescriptionsImagesWithoutAResource) {
  auto images = DecodeIco(assets::IconIco());
  ASSERT_TRUE(images.ok()) << images.error().description;
  const ClassIcons icons = LoadClassIcons(GetModuleHandleW(nullptr), images.value());
  for (const auto& [icon, side] : {std::pair{icons.icon, 32}, std::pair{icons.icon_small, 16}}) {
    SCOPED_TRACE(side);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(PartsOf(icon, side).mask_width, side);
    DestroyIcon(icon);
  }
  // No images and no resource: the system's default icon, which the class takes as null.
  const ClassIcons none = LoadClassIcons(GetModuleHandleW(nullptr), {});
  EXPECT_EQ(none.icon, nullptr);
  EXPECT_EQ(none.icon_small, nullptr);
}

}  // namespace
}  // namespace twilk
