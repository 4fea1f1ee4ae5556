// Colour: the 32-bit colour value the program passes around, packed 0x00BBGGRR.
#pragma once

#include <cstdint>

namespace twilk {

class Colour {
 public:
  constexpr Colour() = default;
  constexpr explicit Colour(std::int32_t packed) : packed_(packed) {}

  static constexpr Colour FromRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return Colour(static_cast<std::int32_t>((std::uint32_t{blue} << 16) | (std::uint32_t{green} << 8) | red));
  }

  // The pixel buffer stores 0x00RRGGBB; this pair is the one place the two packings meet.
  static constexpr Colour FromPixel(std::uint32_t pixel) {
    return FromRgb(static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                   static_cast<std::uint8_t>(pixel));
  }
  constexpr std::uint32_t ToPixel() const {
    return (std::uint32_t{Red()} << 16) | (std::uint32_t{Green()} << 8) | Blue();
  }

  constexpr std::int32_t Packed() const { return packed_; }
  constexpr std::uint8_t Red() const { return static_cast<std::uint8_t>(packed_); }
  constexpr std::uint8_t Green() const { return static_cast<std::uint8_t>(packed_ >> 8); }
  constexpr std::uint8_t Blue() const { return static_cast<std::uint8_t>(packed_ >> 16); }

  // -1 is what sampling outside the client area gives; it is not a colour that can be drawn.
  constexpr bool IsOutside() const { return packed_ == -1; }

  friend constexpr bool operator==(Colour, Colour) = default;

 private:
  std::int32_t packed_ = 0;
};

inline constexpr Colour kOutsideColour{-1};
inline constexpr Colour kYellow{0x0000FFFF};
inline constexpr Colour kDarkBlue{0x00430003};
inline constexpr Colour kBlack{0x00000000};
inline constexpr Colour kWhite{0x00FFFFFF};

}  // namespace twilk
