// The window class's icons, from the executable's resource or the .ico's decoded images.
#include "platform/win32/icon.h"

#include "platform/win32/bitmap_info.h"

namespace twilk {
namespace {

HICON IconResource(HINSTANCE instance, int side) {
  return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResourceId), IMAGE_ICON, side, side, LR_DEFAULTCOLOR));
}

}  // namespace

ClassIcons LoadClassIcons(HINSTANCE instance, std::span<const IconImage> images) {
  ClassIcons icons;
  icons.icon = IconResource(instance, 32);
  icons.icon_small = IconResource(instance, 16);
  if (icons.icon == nullptr) icons.icon = IconFromImages(images, 32);
  if (icons.icon_small == nullptr) icons.icon_small = IconFromImages(images, 16);
  return icons;
}

HICON IconFromImages(std::span<const IconImage> images, int side) {
  const IconImage* found = nullptr;
  for (const IconImage& image : images) {
    if (image.width == side && image.height == side) found = &image;
  }
  if (found == nullptr) return nullptr;

  // The colours as a top-down 32-bit DIB with their alpha, which is already the memory layout of
  // 0xAARRGGBB; the mask covers what is transparent for displays that draw no alpha.
  const BITMAPINFO info = TopDownBitmapInfo(side, side);
  void* bits = nullptr;
  HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (colour == nullptr) return nullptr;
  const int mask_stride = (side + 15) / 16 * 2;  // monochrome rows are whole 16-bit words
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(mask_stride * side), 0);
  auto* out = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const std::uint32_t pixel = found->pixels[static_cast<std::size_t>(y * side + x)];
      const bool transparent = (pixel >> 24) == 0;
      // Black under a set mask bit leaves the screen as it was.
      out[y * side + x] = transparent ? 0 : pixel;
      if (transparent) mask[static_cast<std::size_t>(y * mask_stride + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  GdiFlush();
  HBITMAP mono = CreateBitmap(side, side, 1, 1, mask.data());
  HICON icon = nullptr;
  if (mono != nullptr) {
    ICONINFO parts{TRUE, 0, 0, mono, colour};
    icon = CreateIconIndirect(&parts);
    DeleteObject(mono);
  }
  DeleteObject(colour);
  return icon;
}

}  // namespace twilk
