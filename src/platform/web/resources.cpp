// The browser's resources: each call goes to the worker's JavaScript (twilk_library.js).
#include "platform/web/resources.h"

#include <string>

#include "platform/platform.h"

extern "C" {
// Nanoseconds since midnight UTC, from performance.timeOrigin + performance.now().
double twilk_js_now();
// The worker decoded these bytes before the loop opened: their size, or 0 when they would not
// decode; then their pixels as 0x00RRGGBB.
int twilk_js_picture_size(const std::uint8_t* bytes, int length, int* width, int* height);
void twilk_js_picture_copy(std::uint32_t* pixels);
// The font the worker loaded, at this size: its line height, or 0 when it did not load.
int twilk_js_face_open(int pixel_size, int weight, int italic, int* line_height);
// The text's advance in pixels, or -1.
int twilk_js_face_width(const char* text, int length);
// Draws the text and keeps its mask: its size and advance, 0 on failure; then the mask's bytes.
int twilk_js_face_render(const char* text, int length, int* width, int* height, int* advance);
void twilk_js_face_take(std::uint8_t* coverage);
}

namespace twilk {
namespace {

constexpr std::int64_t kNanosecondsPerDay = std::int64_t{86400} * 1000000000;

class WebTextFace final : public TextFace {
 public:
  explicit WebTextFace(int line_height) : line_height_(line_height) {}

  int LineHeight() const override { return line_height_; }

  Result<int> Width(std::string_view text) override {
    const int width = twilk_js_face_width(text.data(), static_cast<int>(text.size()));
    if (width < 0) return RunError{error::kDeviceError, "Cannot measure text"};
    return width;
  }

  Result<GlyphMask> Render(std::string_view text) override {
    GlyphMask mask;
    if (!twilk_js_face_render(text.data(), static_cast<int>(text.size()), &mask.width, &mask.height, &mask.advance)) {
      return RunError{error::kDeviceError, "Cannot draw text"};
    }
    mask.coverage.resize(static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height));
    if (!mask.coverage.empty()) twilk_js_face_take(mask.coverage.data());
    return mask;
  }

 private:
  int line_height_;
};

}  // namespace

void WebClock::Read(ClockReading& reading) { reading.count = static_cast<std::int64_t>(twilk_js_now()); }

std::int64_t WebClock::ToNanosecondsSinceMidnight(const ClockReading& reading) const {
  // The page's clock runs on from its origin: past midnight it starts the day again.
  return reading.count % kNanosecondsPerDay;
}

Result<PixelBuffer> WebResources::DecodePicture(std::span<const std::uint8_t> encoded) {
  int width = 0;
  int height = 0;
  if (!twilk_js_picture_size(encoded.data(), static_cast<int>(encoded.size()), &width, &height)) {
    return RunError{error::kInvalidPicture, "Invalid picture"};
  }
  auto picture = PixelBuffer::Create(width, height);
  if (!picture.ok()) return picture.error();
  if (width > 0 && height > 0) twilk_js_picture_copy(picture.value().Row(0));
  return picture;
}

Result<std::unique_ptr<TextFace>> WebResources::OpenFace(const FontDescription& font) {
  int line_height = 0;
  if (!twilk_js_face_open(font.PixelSize(), font.weight, font.italic ? 1 : 0, &line_height)) {
    return RunError{error::kFileNotFound, "Cannot load the font for \"" + std::string(font.family) + "\""};
  }
  return std::unique_ptr<TextFace>(new WebTextFace(line_height));
}

std::unique_ptr<Resources> OpenResources() { return std::make_unique<WebResources>(); }

}  // namespace twilk
