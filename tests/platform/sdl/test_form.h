// The small form the SDL port's in-process tests and its fuzzer build: a 40 x 30 client area with
// a 16 x 12 picture whose every pixel differs from its neighbours and from the background, and the
// resources that show it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "forms/form_description.h"
#include "forms/port.h"
#include "platform/linux/resources.h"

namespace twilk::testing {

inline constexpr int kFormWidth = 40;
inline constexpr int kFormHeight = 30;
inline constexpr int kPictureWidth = 16;
inline constexpr int kPictureHeight = 12;

// The picture's pixel, 0x00RRGGBB.
std::uint32_t PicturePixel(int x, int y);
// What a pixel of the client area shows where nothing has been drawn since it was repainted.
std::uint32_t UntouchedPixel(int x, int y);
// The picture as a BMP file's bytes; empty if SDL could not make it (SDL_GetError says why).
std::vector<std::uint8_t> PictureBmp();
// The form's description, titled `title`, carrying `picture` (which must outlive it).
FormDescription TestFormDescription(std::string_view title, std::span<const std::uint8_t> picture);

// The Linux resources with the picture read as a BMP by SDL: the program's decoder takes JPEGs
// only, which cannot hold a picture whose every pixel is exact.
class TestResources final : public Resources {
 public:
  Result<PixelBuffer> DecodePicture(std::span<const std::uint8_t> encoded) override;
  Result<std::unique_ptr<TextFace>> OpenFace(const FontDescription& font) override { return linux_.OpenFace(font); }
  TimeOfDayClock& Clock() override { return linux_.Clock(); }

 private:
  LinuxResources linux_;
};

}  // namespace twilk::testing
