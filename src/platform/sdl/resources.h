// SdlResources: what the surface needs on the SDL build, and nothing of the window: libjpeg-turbo
// decodes the picture, fontconfig and SDL_ttf give the text face, CLOCK_REALTIME the time of day.
// twilk-render and the benchmarks take these alone.
#pragma once

#include "forms/port.h"
#include "platform/sdl/clock.h"

namespace twilk {

class SdlResources : public Resources {
 public:
  Result<PixelBuffer> DecodePicture(std::span<const std::uint8_t> encoded) override;
  Result<std::unique_ptr<TextFace>> OpenFace(const FontDescription& font) override;
  TimeOfDayClock& Clock() override { return clock_; }

 private:
  SystemClock clock_;
};

}  // namespace twilk
