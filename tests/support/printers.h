// How the tests print the program's value types, so that a failure reads as a colour or a
// rectangle, not as bytes. GoogleTest finds these by the types' namespace.
#pragma once

#include <ostream>

#include "surface/colour.h"
#include "surface/pixel_buffer.h"

namespace twilk {

// "Colour(0x00430003 r=3 g=67 b=0)", or "Colour(outside)" for the colour read off the surface.
void PrintTo(const Colour& colour, std::ostream* out);
// "Rect(x=1 y=2 1016x741)"
void PrintTo(const Rect& rect, std::ostream* out);

}  // namespace twilk
