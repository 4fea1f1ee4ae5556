// The browser's resources: each call goes to the worker's JavaScript (twilk_library.js).
#include "platform/web/resources.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "animation/exclamation_schedule.h"
#include "platform/platform.h"

extern "C" {
// Date.now(): milliseconds since 1970 UTC, whole.
double twilk_js_now();
// `count` reads of Date.now() in a row (at least one); the last.
double twilk_js_now_repeatedly(std::int32_t count);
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

constexpr std::int64_t kMillisecondsPerDay = std::int64_t{86400} * 1000;
constexpr std::int64_t kNanosecondsPerMillisecond = 1000000;
static_assert(sizeof(double) == sizeof(std::int64_t), "a reading keeps the double's bits in its count");

class WebTextFace final : public TextFace {
 public:
  explicit WebTextFace(int line_height) : line_height_(line_height) {}

  // What it can draw: the page's copy of the font has the printable ASCII characters alone
  // (CMakeLists.txt).
  static constexpr bool CanDraw(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
  }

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
static_assert(std::all_of(ExclamationSchedule.begin(), ExclamationSchedule.end(),
                          [](const ExclamationRow& row) { return WebTextFace::CanDraw(row.text); }),
              "every text the program prints is in the page's font");

}  // namespace

// The reading keeps the double's bits as they came (a copy the compiler makes a plain store): a
// conversion to a count would be paid on every read of the pause, and only the read drawn from
// needs it. (This libc++ has no std::bit_cast.)
void WebClock::Read(ClockReading& reading) {
  const double milliseconds = twilk_js_now();
  std::memcpy(&reading.count, &milliseconds, sizeof milliseconds);
}

// A pause is some 200,000 reads: made from here, each would be a call out of the WebAssembly, which
// costs as much again as a read in JavaScript.
void WebClock::ReadRepeatedly(std::int32_t count, ClockReading& reading) {
  if (count <= 0) return;
  const double milliseconds = twilk_js_now_repeatedly(count);
  std::memcpy(&reading.count, &milliseconds, sizeof milliseconds);
}

std::int64_t WebClock::ToNanosecondsSinceMidnight(const ClockReading& reading) const {
  double milliseconds = 0;
  std::memcpy(&milliseconds, &reading.count, sizeof milliseconds);
  return MillisecondsToTimeOfDay(milliseconds);
}

std::int64_t WebClock::MillisecondsToTimeOfDay(double milliseconds_since_1970) {
  // Whole days since 1970 UTC end at midnight UTC; a time before 1970 still lands within its day.
  const auto milliseconds = static_cast<std::int64_t>(milliseconds_since_1970);
  const std::int64_t of_day = ((milliseconds % kMillisecondsPerDay) + kMillisecondsPerDay) % kMillisecondsPerDay;
  return of_day * kNanosecondsPerMillisecond;
}

std::uint8_t* WebResources::PictureBuffer(const std::uint8_t* encoded, std::size_t length, int width, int height) {
  picture_.reset();
  filled_ = false;
  if (width <= 0 || height <= 0) return nullptr;
  picture_ = PixelBuffer::Create(width, height);
  picture_from_ = encoded;
  picture_length_ = length;
  return picture_->ok() ? reinterpret_cast<std::uint8_t*>(picture_->value().Row(0)) : nullptr;
}

void WebResources::PictureFilled(PictureSamples samples) {
  if (!picture_ || !picture_->ok()) return;
  PixelBuffer& picture = picture_->value();
  PixelsFromSamples(picture.Row(0),
                    static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height()), samples);
  filled_ = true;
}

Result<PixelBuffer> WebResources::DecodePicture(std::span<const std::uint8_t> encoded) {
  std::optional<Result<PixelBuffer>> picture = std::exchange(picture_, std::nullopt);
  const bool filled = std::exchange(filled_, false);
  const bool these_bytes = picture && encoded.data() == picture_from_ && encoded.size() == picture_length_;
  // Memory refused is said as such, rather than as a picture that would not decode.
  if (these_bytes && (filled || !picture->ok())) return std::move(*picture);
  return RunError{error::kInvalidPicture, "Invalid picture"};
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
