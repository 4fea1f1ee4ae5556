// WebResources: what the surface needs in the browser, and nothing of the window. What the browser
// does asynchronously (decoding the picture, loading the font) the worker has done before the
// loop opens; these take the results synchronously.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "forms/port.h"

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

  // A buffer of width x height pixels for the worker to decode the `length` bytes at `encoded` into
  // (the description's picture): its first row, or null when it cannot be had. Once the worker says
  // the pixels are in (PictureDecoded), DecodePicture hands the buffer over for those bytes
  // instead of asking the worker for a copy.
  std::uint32_t* PictureBuffer(const std::uint8_t* encoded, std::size_t length, int width, int height);
  // Where the decoder's planes may go instead, as a JPEG's YCbCr at full resolution: three planes
  // of the buffer's width x height bytes, one after the other; null when they cannot be had.
  std::uint8_t* PicturePlanes();
  // Converts the planes into the buffer's pixels as libjpeg converts colours, and lets them go.
  void PictureFromPlanes();
  void PictureDecoded() { decoded_ready_ = decoded_.has_value(); }

 private:
  WebClock clock_;
  std::optional<PixelBuffer> decoded_;
  std::unique_ptr<std::uint8_t[]> planes_;
  const std::uint8_t* decoded_from_ = nullptr;
  std::size_t decoded_length_ = 0;
  bool decoded_ready_ = false;
};

}  // namespace twilk
