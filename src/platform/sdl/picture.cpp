#include "platform/sdl/picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>
#include <string>

namespace twilk {
namespace {

struct SurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

RunError PictureError(const char* what) {
  return {error::kInvalidPicture, std::string("Invalid picture: ") + what + ": " + IMG_GetError()};
}

}  // namespace

Result<PixelBuffer> DecodePicture(std::span<const std::uint8_t> bytes) {
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (stream == nullptr) return PictureError("cannot read the picture's bytes");
  SurfacePtr decoded(IMG_Load_RW(stream, /*freesrc=*/1));
  if (!decoded) return PictureError("cannot decode the picture");
  SurfacePtr converted(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGB888, 0));
  if (!converted) return PictureError("cannot convert the picture");

  auto buffer = PixelBuffer::Create(converted->w, converted->h);
  if (!buffer.ok()) return buffer.error();
  PixelBuffer& pixels = buffer.value();
  if (SDL_LockSurface(converted.get()) != 0) return PictureError("cannot lock the picture");
  for (int y = 0; y < converted->h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(converted->pixels) + static_cast<std::ptrdiff_t>(y) * converted->pitch;
    std::memcpy(pixels.Row(y), row, static_cast<std::size_t>(converted->w) * 4);
    // SDL_PIXELFORMAT_RGB888 leaves the top byte unspecified; the buffer keeps it zero.
    for (int x = 0; x < converted->w; ++x) pixels.Row(y)[x] &= 0x00FFFFFFu;
  }
  SDL_UnlockSurface(converted.get());
  return buffer;
}

Result<std::vector<std::uint8_t>> EncodePng(const PixelBuffer& pixels) {
  SurfacePtr view(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels.data()), pixels.width(),
                                                     pixels.height(), 32, pixels.PitchBytes(), SDL_PIXELFORMAT_RGB888));
  if (!view) return RunError{error::kDeviceError, std::string("Cannot prepare the image: ") + SDL_GetError()};
  // SDL has no growing memory stream: this one appends whatever SDL_image writes to a vector.
  std::vector<std::uint8_t> bytes;
  SDL_RWops* stream = SDL_AllocRW();
  if (stream == nullptr) return error::OutOfMemory();
  stream->type = SDL_RWOPS_UNKNOWN;
  stream->hidden.unknown.data1 = &bytes;
  stream->size = [](SDL_RWops*) -> Sint64 { return -1; };
  stream->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
  stream->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  stream->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
    auto& out = *static_cast<std::vector<std::uint8_t>*>(self->hidden.unknown.data1);
    const auto* first = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), first, first + size * count);
    return count;
  };
  stream->close = [](SDL_RWops* self) -> int {
    SDL_FreeRW(self);
    return 0;
  };
  if (IMG_SavePNG_RW(view.get(), stream, /*freedst=*/1) != 0) {
    return RunError{error::kDeviceError, std::string("Cannot encode the image: ") + IMG_GetError()};
  }
  return bytes;
}

}  // namespace twilk
