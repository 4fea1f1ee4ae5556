// The program's picture as ImageMagick decodes it (tests/reference_picture.cmake): 1024 x 946
// pixels of three bytes each, red, green, blue; empty when the file cannot be read.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace twilk::testing {

inline constexpr int kReferenceWidth = 1024;
inline constexpr int kReferenceHeight = 946;

inline std::vector<std::uint8_t> ReadReferencePicture() {
  std::ifstream file(TWILK_PICTURE_RGB, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace twilk::testing
