// WebResources: what the surface needs in the browser, and nothing of the window. What the browser
// does asynchronously (decoding the picture, loading the font) the worker has done before the
// loop opens; these take the results synchronously.
#pragma once

#include "forms/port.h"

namespace twilk {

// The time of day from the browser's Date.now(), whole milliseconds since 1970 UTC: its cheapest
// clock. The page's high-resolution clock is no finer than 100 microseconds where the page is not
// cross-origin isolated, and costs four times as much a read.
class WebClock final : public TimeOfDayClock {
 public:
  void Read(ClockReading& reading) override;
  std::int64_t ToNanosecondsSinceMidnight(const ClockReading& reading) const override;

  // Date.now()'s milliseconds as nanoseconds since that day's midnight UTC.
  static std::int64_t MillisecondsToTimeOfDay(double milliseconds_since_1970);
};

class WebResources final : public Resources {
 public:
  Result<PixelBuffer> DecodePicture(std::span<const std::uint8_t> encoded) override;
  Result<std::unique_ptr<TextFace>> OpenFace(const FontDescription& font) override;
  TimeOfDayClock& Clock() override { return clock_; }

 private:
  WebClock clock_;
};

}  // namespace twilk
