#include "platform/linux/picture.h"

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>  // after cstdio, which it needs

namespace twilk {
namespace {

RunError PictureError(const char* what, const std::string& why) {
  return {error::kInvalidPicture, std::string("Invalid picture: ") + what + ": " + why};
}

bool IsJpeg(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// libjpeg reports a fatal error by calling error_exit, which must not return: this one keeps the
// message and jumps back to the step that was running.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};

  static void Exit(j_common_ptr info) {
    auto* self = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, self->message);
    std::longjmp(self->jump, 1);
  }
  // Warnings (a little junk between markers, a missing end marker) do not stop the picture.
  static void Quiet(j_common_ptr, int) {}
};

class JpegDecoder {
 public:
  JpegDecoder() {
    info_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = &JpegErrors::Exit;
    errors_.manager.emit_message = &JpegErrors::Quiet;
    jpeg_create_decompress(&info_);
  }
  ~JpegDecoder() { jpeg_destroy_decompress(&info_); }
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  jpeg_decompress_struct& info() { return info_; }
  const char* message() const { return errors_.message; }

  // Runs one step of libjpeg's; false if libjpeg gave up on the data. The step holds nothing
  // that a jump out of it would have to destroy.
  template <typename Step>
  bool Run(Step&& step) {
    if (setjmp(errors_.jump) != 0) return false;
    step();
    return true;
  }

 private:
  JpegErrors errors_;
  jpeg_decompress_struct info_ = {};
};

// Decodes once, straight into the buffer the surface will take: libjpeg-turbo writes each row as
// blue, green, red and a filler byte, which is a 0xFFRRGGBB pixel in memory; the filler is
// cleared while the row is still in the cache.
Result<PixelBuffer> DecodeJpeg(std::span<const std::uint8_t> bytes) {
  JpegDecoder decoder;
  jpeg_decompress_struct& info = decoder.info();
  if (!decoder.Run([&] {
        jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info, TRUE);
      })) {
    return PictureError("cannot decode the picture", decoder.message());
  }
  // Greyscale and colour JPEGs both come out as RGB; CMYK ones cannot be turned into it.
  info.out_color_space = JCS_EXT_BGRX;
  if (!decoder.Run([&] { jpeg_start_decompress(&info); })) {
    return PictureError("cannot decode the picture", decoder.message());
  }
  auto buffer = PixelBuffer::Create(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  if (!buffer.ok()) return buffer.error();
  PixelBuffer& pixels = buffer.value();
  while (info.output_scanline < info.output_height) {
    const int y = static_cast<int>(info.output_scanline);
    JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels.Row(y));
    JDIMENSION read = 0;
    if (!decoder.Run([&] { read = jpeg_read_scanlines(&info, &row, 1); }) || read != 1) {
      return PictureError("cannot decode the picture", decoder.message());
    }
    std::uint32_t* written = pixels.Row(y);
    for (int x = 0; x < pixels.width(); ++x) written[x] &= 0x00FFFFFFu;
  }
  if (!decoder.Run([&] { jpeg_finish_decompress(&info); })) {
    return PictureError("cannot decode the picture", decoder.message());
  }
  return buffer;
}

}  // namespace

Result<PixelBuffer> DecodePicture(std::span<const std::uint8_t> bytes) {
  // Said plainly, rather than in the words libjpeg has for a missing start marker.
  if (!IsJpeg(bytes)) return PictureError("cannot decode the picture", "it is not a JPEG file");
  return DecodeJpeg(bytes);
}

}  // namespace twilk
