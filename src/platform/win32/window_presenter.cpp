// WindowPresenter: SetDIBitsToDevice from the core's 0x00RRGGBB buffer, which is already the
// layout of a 32-bit BI_RGB DIB (blue, green, red, unused in memory).
#include "platform/win32/window_presenter.h"

namespace twilk::win32 {

Status WindowPresenter::Present(std::span<const Rect> rects) {
  if (window_ == nullptr || rects.empty()) return {};
  HDC dc = GetDC(window_);
  if (dc == nullptr) return RunError{error::kDeviceError, "Device I/O error: cannot draw in the window"};
  Blit(dc, rects);
  ReleaseDC(window_, dc);
  return {};
}

void WindowPresenter::Blit(HDC dc, std::span<const Rect> rects) const {
  const PixelBuffer& pixels = surface_->pixels();
  for (const Rect& rect : rects) {
    const Rect area = rect.Intersect(pixels.Bounds());
    if (area.IsEmpty()) continue;
    // The source is the band of whole rows the rectangle crosses, as a top-down DIB of its own:
    // no bottom-up origin to get wrong.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.width();
    info.bmiHeader.biHeight = -area.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Zero lines set is not a failure (a minimised window has nothing to show).
    SetDIBitsToDevice(dc, area.x, area.y, static_cast<DWORD>(area.width), static_cast<DWORD>(area.height), area.x, 0,
                      0, static_cast<UINT>(area.height), pixels.Row(area.y), &info, DIB_RGB_COLORS);
  }
}

}  // namespace twilk::win32
