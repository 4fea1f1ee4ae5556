// LinuxResources: what the surface needs on Linux, whichever window system shows it: libjpeg-turbo
// decodes the picture, fontconfig and FreeType give the text face, CLOCK_REALTIME the
// time of day. The Linux ports hand these to the forms loop; twilk-render and the benchmarks take
// them alone through OpenResources() (platform/platform.h).
#pragma once

#include "forms/port.h"
#include "platform/linux/clock.h"

namespace twilk {

class LinuxResources final : public Resources {
 public:
  Result<PixelBuffer> DecodePicture(std::span<const std::uint8_t> encoded) override;
  Result<std::unique_ptr<TextFace>> OpenFace(const FontDescription& font) override;
  TimeOfDayClock& Clock() override { return clock_; }

 private:
  SystemClock clock_;
};

}  // namespace twilk
