// _NET_WM_ICON, written from the decoded icon's images.
#include "platform/sdl/x11/icon.h"

#include <vector>

namespace twilk {

bool SetNetWmIcon(Display* display, Window window, std::span<const IconImage> images) {
  // Width, height and the pixels of each image in turn, as 32-bit CARDINALs, which Xlib takes as
  // longs.
  std::vector<unsigned long> data;
  for (const IconImage& image : images) {
    data.push_back(static_cast<unsigned long>(image.width));
    data.push_back(static_cast<unsigned long>(image.height));
    data.insert(data.end(), image.pixels.begin(), image.pixels.end());
  }
  const Atom net_wm_icon = XInternAtom(display, "_NET_WM_ICON", False);
  if (net_wm_icon == None) return false;
  XChangeProperty(display, window, net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  return true;
}

}  // namespace twilk
