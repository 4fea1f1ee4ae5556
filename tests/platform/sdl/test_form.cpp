/*
 * Builds the test form's fixtures: a synthetic picture whose every pixel is computable, saved as
 * BMP bytes, a FormDescription around it with a yellow background, and TestResources, which
 * decodes pictures through SDL's BMP loader. UntouchedPixel gives what any point of the form shows
 * before drawing, so the tests can compare the surface and the screen with it pixel by pixel.
 */
#include "platform/sdl/test_form.h"

#include <SDL.h>

#include <cstring>
#include <memory>
#include <string>

#include "twilk/assets.h"

namespace twilk::testing {

// 0x20 in bits 16 to 23, x times 9 in bits 8 to 15 and y times 13 in bits 0 to 7; (2,3) gives
// 0x201227.
std::uint32_t PicturePixel(int x, int y) {
  return 0x200000u | static_cast<std::uint32_t>(x * 9) << 8 | static_cast<std::uint32_t>(y * 13);
}

std::uint32_t UntouchedPixel(int x, int y) {
  // The background is the back_colour set by TestFormDescription.
  return x < kPictureWidth && y < kPictureHeight ? PicturePixel(x, y) : kYellow.ToPixel();
}

std::vector<std::uint8_t> PictureBmp() {
  // A 32-bit surface whose rows are filled with PicturePixel values by pitch.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kPictureWidth, kPictureHeight, 32, SDL_PIXELFORMAT_RGB888);
  if (surface == nullptr) return {};
  for (int y = 0; y < kPictureHeight; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < kPictureWidth; ++x) row[x] = PicturePixel(x, y);
  }
  // Room for the pixel data plus slack for the BMP headers; SDL_RWFromMem writes into fixed memory
  // and cannot grow it.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kPictureWidth * kPictureHeight * 4 + 1024));
  SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
  const bool saved = out != nullptr && SDL_SaveBMP_RW(surface, out, 0) == 0;
  // Trimmed to the bytes SDL_SaveBMP_RW wrote, or emptied if saving failed, which SetUp checks.
  bytes.resize(saved ? static_cast<std::size_t>(SDL_RWtell(out)) : 0);
  if (out != nullptr) SDL_RWclose(out);
  SDL_FreeSurface(surface);
  return bytes;
}

namespace {

struct SurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

RunError PictureError(const char* what) {
  return {error::kInvalidPicture, std::string("Invalid picture: ") + what + ": " + SDL_GetError()};
}

}  // namespace

// Loads BMP bytes with SDL, converts them to RGB888 and copies them row by row into a PixelBuffer
// of the same size; each failing step returns error kInvalidPicture with SDL's error text.
Result<PixelBuffer> TestResources::DecodePicture(std::span<const std::uint8_t> encoded) {
  SDL_RWops* stream = SDL_RWFromConstMem(encoded.data(), static_cast<int>(encoded.size()));
  if (stream == nullptr) return PictureError("cannot read the picture's bytes");
  // freesrc=1 makes SDL close the stream whether or not loading succeeds, so it is never closed
  // here.
  SurfacePtr decoded(SDL_LoadBMP_RW(stream, /*freesrc=*/1));
  if (!decoded) return PictureError("cannot decode the picture");
  SurfacePtr converted(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGB888, 0));
  if (!converted) return PictureError("cannot convert the picture");
  auto buffer = PixelBuffer::Create(converted->w, converted->h);
  if (!buffer.ok()) return buffer.error();
  PixelBuffer& pixels = buffer.value();
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row =
        static_cast<const std::uint8_t*>(converted->pixels) + static_cast<std::ptrdiff_t>(y) * converted->pitch;
    std::memcpy(pixels.Row(y), row, static_cast<std::size_t>(pixels.PitchBytes()));
    // SDL_PIXELFORMAT_RGB888 leaves the top byte unspecified; the buffer keeps it zero.
    for (int x = 0; x < pixels.width(); ++x) pixels.Row(y)[x] &= 0x00FFFFFFu;
  }
  return buffer;
}

FormDescription TestFormDescription(std::string_view title, std::span<const std::uint8_t> picture) {
  FormDescription form;
  form.name = "TEST";
  form.title = title;
  // Twips are pixels times kTwipsPerPixel, so the client area comes out kFormWidth by kFormHeight
  // pixels.
  form.client_width_twips = kFormWidth * kTwipsPerPixel;
  form.client_height_twips = kFormHeight * kTwipsPerPixel;
  // Pixel scale, so drawing coordinates in the tests are window pixels.
  form.scale_mode = ScaleMode::Pixels;
  form.font = FontDescription{.family = "DejaVu Sans", .points = 9};
  form.back_colour = kYellow;
  form.fore_colour = kDarkBlue;
  form.picture = picture;
  // A real icon, so only the startup test that spoils it fails on it.
  form.icon = assets::IconIco();
  return form;
}

}  // namespace twilk::testing
