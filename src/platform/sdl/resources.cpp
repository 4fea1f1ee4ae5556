/*
 * Backs the Resources interface with the picture decoder and the SDL_ttf face, and hands the
 * program its resources through OpenResources.
 */
#include "platform/sdl/resources.h"

#include <SDL.h>

#include "platform/platform.h"
#include "platform/sdl/picture.h"
#include "platform/sdl/text_face.h"

namespace twilk {

Result<PixelBuffer> SdlResources::DecodePicture(std::span<const std::uint8_t> encoded) {
  return twilk::DecodePicture(encoded);
}

Result<std::unique_ptr<TextFace>> SdlResources::OpenFace(const FontDescription& font) {
  auto face = TtfTextFace::Open(font);
  if (!face.ok()) return face.error();
  return std::unique_ptr<TextFace>(std::move(face.value()));
}

namespace {

// A program's resources: SDL is done with once they go.
class ProgramResources final : public SdlResources {
 public:
  // Only the object OpenResources makes quits SDL as it goes; a bare SdlResources leaves SDL
  // running.
  ~ProgramResources() override { SDL_Quit(); }
};

}  // namespace

std::unique_ptr<Resources> OpenResources() { return std::make_unique<ProgramResources>(); }

}  // namespace twilk
