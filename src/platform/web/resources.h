// WebResources: what the surface needs in the browser, and nothing of the window. What the browser
// does asynchronously (decoding the picture, loading the font) the worker has done before the
// loop opens; these take the results synchronously.
#pragma once

#include "forms/port.h"

namespace twilk {

// The time of day from the worker's high-resolution clock; Date.now() has whole milliseconds only.
class WebClock final : public TimeOfDayClock {
 public:
  void Read(ClockReading& reading) override;
  std::int64_t ToNanosecondsSinceMidnight(const ClockReading& reading) const override;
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
