/*
 * LinuxResources passes picture decoding to the JPEG decoder and face opening to FreeTypeTextFace,
 * turning the face into a TextFace pointer and passing its error on unchanged; OpenResources
 * returns a new instance each call.
 */
#include "platform/linux/resources.h"

#include "platform/linux/picture.h"
#include "platform/linux/text_face.h"
#include "platform/platform.h"

namespace twilk {

Result<PixelBuffer> LinuxResources::DecodePicture(std::span<const std::uint8_t> encoded) {
  return twilk::DecodePicture(encoded);
}

Result<std::unique_ptr<TextFace>> LinuxResources::OpenFace(const FontDescription& font) {
  auto face = FreeTypeTextFace::Open(font);
  if (!face.ok()) return face.error();
  return std::unique_ptr<TextFace>(std::move(face.value()));
}

std::unique_ptr<Resources> OpenResources() { return std::make_unique<LinuxResources>(); }

}  // namespace twilk
