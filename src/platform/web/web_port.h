// WebPort: the forms loop's platform in a browser. The program lives in a Web Worker; the page's
// main thread owns the visible canvas. The worker cannot wait for input, so the port is driven
// from outside: the worker's message handler hands each input to FormLoop::Handle, and a run
// holds the worker until it returns, leaving later messages queued in order.
//
// What the browser does asynchronously (decoding the picture, loading the font) the worker has
// done before the loop opens; the port then takes the results synchronously.
#pragma once

#include "forms/port.h"

namespace twilk {

// The time of day from the worker's high-resolution clock; Date.now() has whole milliseconds only.
class WebClock final : public TimeOfDayClock {
 public:
  void Read(ClockReading& reading) override;
  std::int64_t ToNanosecondsSinceMidnight(const ClockReading& reading) const override;
};

class WebPort final : public Port {
 public:
  Result<PixelBuffer> DecodePicture(std::span<const std::uint8_t> encoded) override;
  Result<std::unique_ptr<TextFace>> OpenFace(const FontDescription& font) override;
  TimeOfDayClock& Clock() override { return clock_; }

  Result<OpenedWindow> OpenWindow(const FormDescription& description) override;
  // Inputs are pushed to the loop; asking for one is a mistake.
  Result<RawInput> NextInput() override;
  Status Present(const PixelBuffer& pixels, std::span<const Rect> rects) override;
  // Posts the message to the page, whose dialog the user dismisses; the worker does not wait.
  void ShowFatal(std::string_view title, std::string_view message) override;

 private:
  WebClock clock_;
};

}  // namespace twilk
