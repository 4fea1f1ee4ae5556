/*
 * Win32Resources passes picture decoding to the Imaging Component decoder and font opening to
 * GdiTextFace; OpenResources returns this set as the platform's resources.
 */
#include "platform/win32/resources.h"

#include "platform/platform.h"
#include "platform/win32/picture.h"
#include "platform/win32/text_face.h"

namespace twilk {

Result<PixelBuffer> Win32Resources::DecodePicture(std::span<const std::uint8_t> encoded) {
  return twilk::DecodePicture(encoded);
}

Result<std::unique_ptr<TextFace>> Win32Resources::OpenFace(const FontDescription& font) {
  auto face = GdiTextFace::Open(font);
  if (!face.ok()) return face.error();
  return std::unique_ptr<TextFace>(std::move(face.value()));
}

std::unique_ptr<Resources> OpenResources() { return std::make_unique<Win32Resources>(); }

}  // namespace twilk
