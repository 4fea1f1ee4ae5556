// The embedded files; their bytes are generated at build time by
// twilk_embed_file() (cmake/EmbedFile.cmake).
#include "twilk/assets.h"

#include <cstddef>
#include <type_traits>

static_assert(std::is_same_v<std::uint8_t, unsigned char>,
              "the embedded arrays are unsigned char");

extern const unsigned char twilk_asset_picture_jpg[];
extern const std::size_t twilk_asset_picture_jpg_size;
extern const unsigned char twilk_asset_twilk_ico[];
extern const std::size_t twilk_asset_twilk_ico_size;

namespace twilk::assets {

std::span<const std::uint8_t> PictureJpeg() {
  return {twilk_asset_picture_jpg, twilk_asset_picture_jpg_size};
}

std::span<const std::uint8_t> IconIco() {
  return {twilk_asset_twilk_ico, twilk_asset_twilk_ico_size};
}

}  // namespace twilk::assets
