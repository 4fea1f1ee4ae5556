// Decoding .ico files: directory, bitmap header, palette, colour bitmap and transparency mask.
#include "forms/ico_decoder.h"

#include <string>

namespace twilk {
namespace {

// The directory is three 16-bit fields (reserved 0, type 1, image count), followed by one 16-byte
// entry per image.
constexpr std::size_t kDirectoryBytes = 6;
constexpr std::size_t kEntryBytes = 16;
// The bitmap header's first field is its own size, and only this 40-byte form is accepted.
constexpr std::size_t kInfoHeaderBytes = 40;
// Larger icons are stored as PNG, which this decoder does not take.
constexpr int kLargestSide = 256;

RunError Invalid(const std::string& what) { return {error::kInvalidPicture, "Invalid picture: icon " + what}; }

// Reads little-endian values without bounds checks, so every caller checks the span's length
// first.
std::uint32_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8;
}
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }

// Bitmap rows are padded to whole 32-bit words.
std::size_t Stride(int width, int bits) { return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32 * 4; }

Result<IconImage> DecodeImage(std::span<const std::uint8_t> data, int index) {
  // `index` counts from 0, but messages number images from 1.
  const std::string which = "image " + std::to_string(index + 1);
  // A PNG image starts with the bytes 0x89 'P' 'N' 'G' where a bitmap header would be.
  if (data.size() >= 4 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G') {
    return Invalid(which + " is a PNG, which is not supported");
  }
  if (data.size() < kInfoHeaderBytes || Le32(data, 0) != kInfoHeaderBytes) {
    return Invalid(which + " has no bitmap header");
  }
  // Read as signed, so huge stored values come out negative and fail the size check below.
  const auto width = static_cast<std::int32_t>(Le32(data, 4));
  const auto both_heights = static_cast<std::int32_t>(Le32(data, 8));
  const std::uint32_t bits = Le16(data, 14);
  const std::uint32_t compression = Le32(data, 16);
  const std::uint32_t colours_used = Le32(data, 32);
  // The stored height covers the colour bitmap and the mask below it: twice the icon's.
  if (width <= 0 || width > kLargestSide || both_heights <= 0 || both_heights % 2 != 0 ||
      both_heights / 2 > kLargestSide) {
    return Invalid(which + " has an impossible size");
  }
  if (bits != 1 && bits != 4 && bits != 8) {
    return Invalid(which + " has " + std::to_string(bits) + " bits per pixel; only 1, 4 and 8 are supported");
  }
  if (compression != 0) return Invalid(which + " is compressed");
  // A count of 0 means the full palette, e.g. 4 bits gives 16 entries of 4 bytes.
  const std::uint32_t palette_size = colours_used == 0 ? 1u << bits : colours_used;
  if (palette_size > (1u << bits)) return Invalid(which + " has too many palette colours");

  // Example, 32 x 32 at 4 bits: the palette is 64 bytes, so colours_at is 104. The colour stride
  // is 16 and mask_at is 104 + 16 * 32 = 616. The mask stride is 4, so the image needs 744 bytes.
  const int height = both_heights / 2;
  const std::size_t colour_stride = Stride(width, static_cast<int>(bits));
  const std::size_t mask_stride = Stride(width, 1);
  const std::size_t palette_at = kInfoHeaderBytes;
  const std::size_t colours_at = palette_at + 4 * static_cast<std::size_t>(palette_size);
  const std::size_t mask_at = colours_at + colour_stride * static_cast<std::size_t>(height);
  // This one check covers every colour and mask byte read in the loop below.
  if (mask_at + mask_stride * static_cast<std::size_t>(height) > data.size()) return Invalid(which + " is cut short");

  IconImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const std::uint32_t index_mask = (1u << bits) - 1;
  for (int y = 0; y < height; ++y) {
    // Bitmaps are stored bottom row first.
    const std::size_t row = static_cast<std::size_t>(height - 1 - y);
    const std::uint8_t* colours = &data[colours_at + row * colour_stride];
    const std::uint8_t* mask = &data[mask_at + row * mask_stride];
    for (int x = 0; x < width; ++x) {
      // Pixels fill each byte from its most significant bits.
      const std::size_t bit = static_cast<std::size_t>(x) * bits;
      // Example, 4 bits at x = 3: bit 12 is in byte 1, shifted by 8 - 4 - 4 = 0, so it is the low
      // nibble.
      const std::uint32_t palette_index = (colours[bit / 8] >> (8 - bits - bit % 8)) & index_mask;
      // A palette smaller than 1 << bits leaves indexes that name no entry.
      if (palette_index >= palette_size) return Invalid(which + " uses a colour outside its palette");
      const std::uint8_t* entry = &data[palette_at + 4 * palette_index];  // blue, green, red, unused
      // A set mask bit marks the pixel transparent, and its colour is kept with alpha 0.
      const bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
      const std::uint32_t alpha = transparent ? 0 : 0xFFu;
      image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
          alpha << 24 | std::uint32_t{entry[2]} << 16 | std::uint32_t{entry[1]} << 8 | entry[0];
    }
  }
  return image;
}

}  // namespace

Result<std::vector<IconImage>> DecodeIco(std::span<const std::uint8_t> bytes) {
  // Reserved must be 0 and type 1; any other type is rejected.
  if (bytes.size() < kDirectoryBytes || Le16(bytes, 0) != 0 || Le16(bytes, 2) != 1) {
    return Invalid("is not an .ico file");
  }
  const std::uint32_t count = Le16(bytes, 4);
  if (count == 0) return Invalid("holds no images");
  // The count is at most 65535, so this sum cannot overflow.
  if (kDirectoryBytes + kEntryBytes * count > bytes.size()) return Invalid("directory is cut short");

  std::vector<IconImage> images;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = kDirectoryBytes + kEntryBytes * i;
    const std::uint32_t size = Le32(bytes, entry + 8);
    const std::uint32_t offset = Le32(bytes, entry + 12);
    // Written as a subtraction so that offset + size cannot wrap around.
    if (offset > bytes.size() || size > bytes.size() - offset) {
      return Invalid("image " + std::to_string(i + 1) + " lies outside the file");
    }
    auto image = DecodeImage(bytes.subspan(offset, size), static_cast<int>(i));
    // The first bad image fails the whole file; no partial list is returned.
    if (!image.ok()) return image.error();
    // The directory's size (0 meaning 256) must agree with the bitmap's.
    const int listed_width = bytes[entry] == 0 ? 256 : bytes[entry];
    const int listed_height = bytes[entry + 1] == 0 ? 256 : bytes[entry + 1];
    if (listed_width != image.value().width || listed_height != image.value().height) {
      return Invalid("image " + std::to_string(i + 1) + " is not the size its directory gives");
    }
    images.push_back(std::move(image.value()));
  }
  return images;
}

}  // namespace twilk
