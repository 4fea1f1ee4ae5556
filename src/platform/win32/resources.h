// Win32Resources: what the surface needs on Windows, and nothing of the window: the Windows
// Imaging Component decodes the picture, GDI gives the text face, the file-time clock the time of
// day.
#pragma once

#include "forms/port.h"
#include "platform/win32/clock.h"

namespace twilk {

class Win32Resources final : public Resources {
 public:
  Result<PixelBuffer> DecodePicture(std::span<const std::uint8_t> encoded) override;
  Result<std::unique_ptr<TextFace>> OpenFace(const FontDescription& font) override;
  TimeOfDayClock& Clock() override { return clock_; }

 private:
  FileTimeClock clock_;
};

}  // namespace twilk
