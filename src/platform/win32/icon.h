// The window class's icons: the executable's own icon resource, else the description's icon
// images, made into icons with their alpha.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <vector>

#include "forms/ico_decoder.h"

namespace twilk {

// The executable's own icon resource (twilk.rc), preferred to the description's icon.
inline constexpr int kIconResourceId = 1;

// As the window class takes them: `icon` 32 pixels square, `icon_small` 16. Either may be null
// where neither source has that size; the system then makes do with the other, or its default.
struct ClassIcons {
  HICON icon = nullptr;
  HICON icon_small = nullptr;
};

// Each size from `instance`'s icon resource, else from the description's icon images.
ClassIcons LoadClassIcons(HINSTANCE instance, std::span<const IconImage> images);

// The image of `images` that is `side` pixels square as an icon, or null where there is none or the
// system cannot make it.
HICON IconFromImages(std::span<const IconImage> images, int side);

}  // namespace twilk
