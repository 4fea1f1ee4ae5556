// WebResources: what the surface needs in the browser, and nothing of the window. What the browser
// does asynchronously (decoding the picture, loading the font) the worker has done before the
// loop opens; these take the results synchronously.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "forms/port.h"
#include "platform/web/picture_samples.h"

namespace twilk {

// The time of day from the browser's Date.now(), whole milliseconds since 1970 UTC: its cheapest
// clock. The page's high-resolution clock is no finer than 100 microseconds where the page is not
// cross-origin isolated, and costs four times as much a read.
class WebClock final : public TimeOfDayClock {
 public:
  void Read(ClockReading& reading) override;
  // All `count` reads of Date.now() in the worker's JavaScript, in one call from the WebAssembly.
  void ReadRepeatedly(std::int32_t count, ClockReading& reading) override;
  std::int64_t ToNanosecondsSinceMidnight(const ClockReading& reading) const override;

  // Date.now()'s milliseconds as nanoseconds since that day's midnight UTC.
  static std::int64_t MillisecondsToTimeOfDay(double milliseconds_since_1970);
};

class WebResources final : public Resources {
 public:
  Result<PixelBuffer> DecodePicture(std::span<const std::uint8_t> encoded) override;
  Result<std::unique_ptr<TextFace>> OpenFace(const FontDescription& font) override;
  TimeOfDayClock& Clock() override { return clock_; }

  // The description's picture as the worker decodes it, the `length` bytes at `encoded`: memory for
  // its samples at width x height (picture_samples.h), or null when it cannot be had. Once the
  // worker has written them (PictureFilled), DecodePicture hands over the pixels they make for
  // those bytes; until then, it says the picture could not be decoded.
  std::uint8_t* PictureBuffer(const std::uint8_t* encoded, std::size_t length, int width, int height);
  void PictureFilled(PictureSamples samples);

 private:
  WebClock clock_;
  // The picture the worker was given memory for, or why it could not have it.
  std::optional<Result<PixelBuffer>> picture_;
  const std::uint8_t* picture_from_ = nullptr;
  std::size_t picture_length_ = 0;
  bool filled_ = false;
};

}  // namespace twilk
