#include "platform/sdl/picture.h"

#include <SDL.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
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

struct SurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Anything else that SDL reads without help: BMP files, in whichever of their layouts.
Result<PixelBuffer> DecodeBmp(std::span<const std::uint8_t> bytes) {
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (stream == nullptr) return PictureError("cannot read the picture's bytes", SDL_GetError());
  SurfacePtr decoded(SDL_LoadBMP_RW(stream, /*freesrc=*/1));
  if (!decoded) return PictureError("cannot decode the picture", SDL_GetError());
  // Whatever layout the file has (paletted ones too), SDL converts it to the buffer's.
  SurfacePtr converted(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGB888, 0));
  if (!converted) return PictureError("cannot convert the picture", SDL_GetError());
  auto buffer = PixelBuffer::Create(converted->w, converted->h);
  if (!buffer.ok()) return buffer.error();
  PixelBuffer& pixels = buffer.value();
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row = static_cast<const std::uint8_t*>(converted->pixels) + static_cast<std::ptrdiff_t>(y) * converted->pitch;
    std::memcpy(pixels.Row(y), row, static_cast<std::size_t>(pixels.PitchBytes()));
    // SDL_PIXELFORMAT_RGB888 leaves the top byte unspecified; the buffer keeps it zero.
    for (int x = 0; x < pixels.width(); ++x) pixels.Row(y)[x] &= 0x00FFFFFFu;
  }
  return buffer;
}

// libpng's writer, into a vector; a fatal error jumps back to the step that was running, with its
// message kept.
class PngWriter {
 public:
  PngWriter() {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, &PngWriter::Failed, &PngWriter::Warned);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
  }
  ~PngWriter() { png_destroy_write_struct(&png_, &info_); }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  bool ready() const { return png_ != nullptr && info_ != nullptr; }
  png_structp png() { return png_; }
  png_infop info() { return info_; }
  std::vector<std::uint8_t>& bytes() { return bytes_; }
  const std::string& message() const { return message_; }

  template <typename Step>
  bool Run(Step&& step) {
    if (setjmp(png_jmpbuf(png_)) != 0) return false;
    step();
    return true;
  }

  static void Append(png_structp png, png_bytep data, png_size_t size) {
    auto* self = static_cast<PngWriter*>(png_get_io_ptr(png));
    self->bytes_.insert(self->bytes_.end(), data, data + size);
  }
  static void Flush(png_structp) {}

 private:
  static void Failed(png_structp png, png_const_charp message) {
    static_cast<PngWriter*>(png_get_error_ptr(png))->message_ = message;
    png_longjmp(png, 1);
  }
  static void Warned(png_structp, png_const_charp) {}

  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::vector<std::uint8_t> bytes_;
  std::string message_;
};

}  // namespace

Result<PixelBuffer> DecodePicture(std::span<const std::uint8_t> bytes) {
  if (IsJpeg(bytes)) return DecodeJpeg(bytes);
  return DecodeBmp(bytes);
}

Result<std::vector<std::uint8_t>> EncodePng(const PixelBuffer& pixels) {
  PngWriter writer;
  if (!writer.ready()) return error::OutOfMemory();
  // A pixel in memory is blue, green, red and a zero byte: libpng takes it as BGR with a filler.
  const bool written = writer.Run([&] {
    png_set_write_fn(writer.png(), &writer, &PngWriter::Append, &PngWriter::Flush);
    png_set_IHDR(writer.png(), writer.info(), static_cast<png_uint_32>(pixels.width()),
                 static_cast<png_uint_32>(pixels.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer.png(), writer.info());
    png_set_bgr(writer.png());
    png_set_filler(writer.png(), 0, PNG_FILLER_AFTER);
    for (int y = 0; y < pixels.height(); ++y) {
      png_write_row(writer.png(), reinterpret_cast<png_const_bytep>(pixels.Row(y)));
    }
    png_write_end(writer.png(), nullptr);
  });
  if (!written) return RunError{error::kDeviceError, "Cannot encode the image: " + writer.message()};
  return std::move(writer.bytes());
}

}  // namespace twilk
