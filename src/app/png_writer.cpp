/*
 * Encodes a pixel buffer as an 8-bit RGB PNG held in memory. PngWriter wraps libpng's write and
 * info structures, sends libpng's output into a byte vector, and turns libpng's fatal errors into
 * a false return from Run with the message kept, so EncodePng can report a failure as an error.
 */
#include "app/png_writer.h"

#include <png.h>

#include <string>

namespace twilk {
namespace {

// libpng's writer, into a vector; a fatal error jumps back to the step that was running, with its
// message kept.
class PngWriter {
 public:
  PngWriter() {
    // The writer itself is the error pointer, so Failed can store the message in it; Warned drops
    // warnings.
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
    // setjmp returns 0 on the way in; when Failed calls png_longjmp it returns 1 here and the rest
    // of the step is abandoned.
    if (setjmp(png_jmpbuf(png_)) != 0) return false;
    step();
    return true;
  }

  static void Append(png_structp png, png_bytep data, png_size_t size) {
    // The io pointer is the writer passed to png_set_write_fn in EncodePng.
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
    // With the BGR and filler transforms, each row is read as width × 4 bytes and written as width
    // × 3.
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
