/*
 * Shared fixtures for the X11 port's form tests: a picture whose pixels come from their own
 * positions, that picture saved as BMP bytes through SDL, what a form shows before anything draws,
 * and a form with the yellow back colour that UntouchedPixel expects.
 */
#include "platform/x11/test_form.h"

#include <SDL.h>

#include "twilk/assets.h"

namespace twilk::testing {

std::uint32_t PicturePixel(int x, int y) {
  // The low two bytes come from x and y, so a pixel copied to the wrong place shows: at (2, 3) it
  // is 0x200000 | 18 << 8 | 39 = 0x201227.
  return 0x200000u | static_cast<std::uint32_t>(x * 9) << 8 | static_cast<std::uint32_t>(y * 13);
}

std::uint32_t UntouchedPixel(int x, int y) {
  return x < kPictureWidth && y < kPictureHeight ? PicturePixel(x, y) : kYellow.ToPixel();
}

std::vector<std::uint8_t> PictureBmp() {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kPictureWidth, kPictureHeight, 32, SDL_PIXELFORMAT_RGB888);
  if (surface == nullptr) return {};
  for (int y = 0; y < kPictureHeight; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < kPictureWidth; ++x) row[x] = PicturePixel(x, y);
  }
  // Four bytes a pixel plus room for the header; a memory stream cannot grow, so a bigger BMP
  // fails to save and an empty vector comes back.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kPictureWidth * kPictureHeight * 4 + 1024));
  SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
  const bool saved = out != nullptr && SDL_SaveBMP_RW(surface, out, 0) == 0;
  // The stream's position after saving is the number of bytes written.
  bytes.resize(saved ? static_cast<std::size_t>(SDL_RWtell(out)) : 0);
  if (out != nullptr) SDL_RWclose(out);
  SDL_FreeSurface(surface);
  return bytes;
}

FormDescription TestFormDescription(std::string_view title, std::span<const std::uint8_t> picture) {
  FormDescription form;
  form.name = "TEST";
  form.title = title;
  form.client_width_twips = kFormWidth * kTwipsPerPixel;
  form.client_height_twips = kFormHeight * kTwipsPerPixel;
  form.scale_mode = ScaleMode::Pixels;
  form.font = FontDescription{.family = "DejaVu Sans", .points = 9};
  form.back_colour = kYellow;
  form.fore_colour = kDarkBlue;
  form.picture = picture;
  form.icon = assets::IconIco();
  return form;
}

}  // namespace twilk::testing
