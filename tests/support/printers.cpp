/*
 * Writes Colour and Rect values for GoogleTest failure messages, in the forms shown in the header.
 */
#include "support/printers.h"

#include <cstdio>

namespace twilk {

void PrintTo(const Colour& colour, std::ostream* out) {
  // Checked first, so the outside colour is printed by name, not as packed bytes and channels.
  if (colour == kOutsideColour) {
    *out << "Colour(outside)";
    return;
  }
  char packed[16];
  std::snprintf(packed, sizeof packed, "0x%08X", static_cast<unsigned>(colour.Packed()));
  *out << "Colour(" << packed << " r=" << int{colour.Red()} << " g=" << int{colour.Green()} << " b=" << int{colour.Blue()}
       << ")";
}

void PrintTo(const Rect& rect, std::ostream* out) {
  *out << "Rect(x=" << rect.x << " y=" << rect.y << " " << rect.width << "x" << rect.height << ")";
}

}  // namespace twilk
