// _NET_WM_ICON, written from the decoded icon's images.
#include "platform/sdl/x11/icon.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "platform/sdl/x11/xlib.h"

namespace twilk {

static_assert(std::is_same_v<XWindowId, Window>);

// The given images come first, then one enlarged copy of each in turn, skipped when an image of
// its size is already offered, given or just added. E.g. 16 x 16 and 32 x 32 at scale 2: 16 would
// become 32, which is held; 32 becomes 64, so 16, 32 and 64 are offered.
std::vector<IconImage> IconImagesAtScale(std::span<const IconImage> images, int scale) {
  std::vector<IconImage> offered(images.begin(), images.end());
  for (const IconImage& image : images) {
    // At a scale of 1 or less nothing is enlarged and the images go out as given.
    if (scale <= 1) break;
    IconImage enlarged{image.width * scale, image.height * scale, {}};
    const bool held = std::any_of(offered.begin(), offered.end(), [&](const IconImage& other) {
      return other.width == enlarged.width && other.height == enlarged.height;
    });
    if (held) continue;
    enlarged.pixels.reserve(static_cast<std::size_t>(enlarged.width) * static_cast<std::size_t>(enlarged.height));
    for (int y = 0; y < enlarged.height; ++y) {
      // Each device pixel reads the source pixel at x / scale, y / scale: at scale 2, rows and
      // columns 0 and 1 both read 0.
      const std::uint32_t* row = image.pixels.data() + static_cast<std::size_t>(y / scale) * image.width;
      for (int x = 0; x < enlarged.width; ++x) enlarged.pixels.push_back(row[x / scale]);
    }
    offered.push_back(std::move(enlarged));
  }
  return offered;
}

bool SetNetWmIcon(Display* display, XWindowId window, std::span<const IconImage> images) {
  // Width, height and the pixels of each image in turn, as 32-bit CARDINALs, which Xlib takes as
  // longs.
  std::vector<unsigned long> data;
  // E.g. a 2 x 1 image adds 2, 1, p0, p1.
  for (const IconImage& image : images) {
    data.push_back(static_cast<unsigned long>(image.width));
    data.push_back(static_cast<unsigned long>(image.height));
    data.insert(data.end(), image.pixels.begin(), image.pixels.end());
  }
  const Atom net_wm_icon = XInternAtom(display, "_NET_WM_ICON", False);
  if (net_wm_icon == None) return false;
  // With format 32 the count is in elements, not bytes.
  XChangeProperty(display, window, net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  return true;
}

}  // namespace twilk
