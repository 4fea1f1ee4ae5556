// The files the program carries inside it.
#pragma once
#include <cstdint>
#include <span>
namespace twilk::assets {
std::span<const std::uint8_t> PictureJpeg();  // assets/picture.jpg, byte for byte
std::span<const std::uint8_t> IconIco();      // assets/twilk.ico, byte for byte
}
