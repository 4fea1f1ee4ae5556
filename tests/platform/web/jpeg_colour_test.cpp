// The page's JPEG colours against libjpeg's own: the browser's image decoder hands a JPEG over as
// the YCbCr planes libjpeg decodes, which cross into the program as the picture's samples, and the
// program converts them as libjpeg would. Checked here, on the desktop, where libjpeg can decode
// the same JPEG both ways.
#include <algorithm>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include <jpeglib.h>  // after cstdio, which it needs

#include "platform/web/picture_samples.h"
#include "support/reference_picture.h"
#include "twilk/assets.h"

namespace twilk {
namespace {

struct Planes {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> samples[3];  // Y, Cb, Cr, each width x height
};

// A JPEG in memory with its header read, for as long as it lives.
class Decompression {
 public:
  explicit Decompression(std::span<const std::uint8_t> jpeg) {
    info.err = jpeg_std_error(&errors_);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
  }
  ~Decompression() { jpeg_destroy_decompress(&info); }
  Decompression(const Decompression&) = delete;
  Decompression& operator=(const Decompression&) = delete;

  jpeg_decompress_struct info{};

 private:
  jpeg_error_mgr errors_{};
};

// libjpeg's decoding stopped before colours are converted: every component at full resolution.
Planes DecodeRaw(std::span<const std::uint8_t> jpeg) {
  Decompression decompression(jpeg);
  jpeg_decompress_struct& info = decompression.info;
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(info.comp_info[c].h_samp_factor, info.max_h_samp_factor) << "not 4:4:4";
    EXPECT_EQ(info.comp_info[c].v_samp_factor, info.max_v_samp_factor) << "not 4:4:4";
  }
  info.raw_data_out = TRUE;
  jpeg_start_decompress(&info);
  Planes planes;
  planes.width = static_cast<int>(info.output_width);
  planes.height = static_cast<int>(info.output_height);
  // Whole blocks of rows at a time, the last one padded.
  const int block = DCTSIZE * info.max_v_samp_factor;
  const int padded = (planes.height + block - 1) / block * block;
  const auto stride = static_cast<std::size_t>(info.comp_info[0].width_in_blocks) * DCTSIZE;
  std::vector<std::uint8_t> padded_planes[3];
  for (auto& plane : padded_planes) plane.resize(stride * static_cast<std::size_t>(padded));
  while (info.output_scanline < info.output_height) {
    std::vector<JSAMPROW> rows[3];
    JSAMPARRAY arrays[3];
    for (int c = 0; c < 3; ++c) {
      for (int r = 0; r < block; ++r) {
        rows[c].push_back(padded_planes[c].data() + (info.output_scanline + r) * stride);
      }
      arrays[c] = rows[c].data();
    }
    jpeg_read_raw_data(&info, arrays, static_cast<JDIMENSION>(block));
  }
  jpeg_finish_decompress(&info);
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < planes.height; ++y) {
      const std::uint8_t* row = padded_planes[c].data() + static_cast<std::size_t>(y) * stride;
      planes.samples[c].insert(planes.samples[c].end(), row, row + planes.width);
    }
  }
  return planes;
}

// libjpeg's whole decoding: red, green and blue bytes.
std::vector<std::uint8_t> DecodeRgb(std::span<const std::uint8_t> jpeg) {
  Decompression decompression(jpeg);
  jpeg_decompress_struct& info = decompression.info;
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  const std::size_t row_bytes = static_cast<std::size_t>(info.output_width) * 3;
  std::vector<std::uint8_t> rgb(row_bytes * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgb.data() + info.output_scanline * row_bytes;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return rgb;
}

// The planes as the worker hands them over, converted where they lie, against `rgb`, pixel by
// pixel: how many differ (the first few reported).
int Differing(const Planes& planes, const std::vector<std::uint8_t>& rgb) {
  const std::size_t count = static_cast<std::size_t>(planes.width) * static_cast<std::size_t>(planes.height);
  std::vector<std::uint32_t> pixels(count);
  auto* samples = reinterpret_cast<std::uint8_t*>(pixels.data());
  for (int c = 0; c < 3; ++c) std::copy(planes.samples[c].begin(), planes.samples[c].end(), samples + c * count);
  PixelsFromSamples(pixels.data(), count, PictureSamples::kJpegYcc);
  EXPECT_EQ(rgb.size(), pixels.size() * 3);
  if (rgb.size() != pixels.size() * 3) return -1;
  int differing = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint32_t expected = std::uint32_t{rgb[i * 3]} << 16 | std::uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
    if (pixels[i] != expected && differing++ < 5) {
      ADD_FAILURE() << "pixel " << i << ": " << std::hex << pixels[i] << " instead of " << expected;
    }
  }
  return differing;
}

// A JPEG of `rgb` pixels, width x height, at full quality and with no subsampling.
std::vector<std::uint8_t> Encode(const std::vector<std::uint8_t>& rgb, int width, int height) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  for (int c = 0; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + info.next_scanline * static_cast<std::size_t>(width) * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> jpeg(out, out + size);
  std::free(out);
  return jpeg;
}

TEST(JpegColourTest, ConvertsTheProgramsPictureToExactlyTheDesktopsPixels) {
  const Planes planes = DecodeRaw(assets::PictureJpeg());
  ASSERT_EQ(planes.width, testing::kReferenceWidth);
  ASSERT_EQ(planes.height, testing::kReferenceHeight);
  EXPECT_EQ(Differing(planes, testing::ReadReferencePicture()), 0);
}

TEST(JpegColourTest, ConvertsSaturatedAndExtremeColoursAsLibjpegDoes) {
  // Every corner of the colour cube and steps between, where the conversion's results fall outside
  // 0 to 255 and are clamped, in blocks big enough to keep their colours through the encoding.
  const int values[] = {0, 1, 64, 127, 128, 200, 254, 255};
  constexpr int kBlock = 8;
  constexpr int kCount = 8 * 8 * 8;
  const int width = kBlock * 32;
  const int height = kBlock * (kCount / 32);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  for (int i = 0; i < kCount; ++i) {
    const int colour[3] = {values[i / 64], values[(i / 8) % 8], values[i % 8]};
    for (int y = 0; y < kBlock; ++y) {
      for (int x = 0; x < kBlock; ++x) {
        const std::size_t at =
            ((static_cast<std::size_t>(i / 32) * kBlock + y) * width + static_cast<std::size_t>(i % 32) * kBlock + x) * 3;
        for (int c = 0; c < 3; ++c) rgb[at + c] = static_cast<std::uint8_t>(colour[c]);
      }
    }
  }
  const std::vector<std::uint8_t> jpeg = Encode(rgb, width, height);
  EXPECT_EQ(Differing(DecodeRaw(jpeg), DecodeRgb(jpeg)), 0);
}

}  // namespace
}  // namespace twilk
