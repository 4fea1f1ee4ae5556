// Presenting the core's pixels in the window with GDI's SetDIBitsToDevice.
#include "platform/win32/window_presenter.h"

#include "platform/win32/bitmap_info.h"

namespace twilk {
namespace {

// The buffer's pixels go out as they are: TopDownBitmapInfo's layout is theirs.
void Blit(HDC dc, const PixelBuffer& pixels, std::span<const Rect> rects) {
  for (const Rect& rect : rects) {
    const Rect area = rect.Intersect(pixels.Bounds());
    if (area.IsEmpty()) continue;
    // The source is the band of whole rows the rectangle crosses, as a DIB of its own.
    const BITMAPINFO info = TopDownBitmapInfo(pixels.width(), area.height);
    // Zero lines set is not a failure (a minimised window has nothing to show).
    SetDIBitsToDevice(dc, area.x, area.y, static_cast<DWORD>(area.width), static_cast<DWORD>(area.height), area.x, 0,
                      0, static_cast<UINT>(area.height), pixels.Row(area.y), &info, DIB_RGB_COLORS);
  }
}

}  // namespace

Status WindowPresenter::Present(const PixelBuffer& pixels, std::span<const Rect> rects) {
  if (rects.empty()) return {};
  // Drawn on the window's DC at once, also from inside a run: nothing waits for the message loop,
  // which does not turn until the run is over.
  HDC dc = GetDC(window_);
  if (dc == nullptr) return RunError{error::kDeviceError, "Device I/O error: cannot draw in the window"};
  Blit(dc, pixels, rects);
  ReleaseDC(window_, dc);
  return {};
}

}  // namespace twilk
