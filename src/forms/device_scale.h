// DeviceScale: how the client area's pixels lie on the window's device pixels. The surface, the
// run and everything read back from it stay in pixels; on a desktop that doubles its windows
// (192 dpi, a 2x phone screen) each pixel is shown as an s x s block of device pixels, s a whole
// number, so that one-pixel rings and aliased text stay crisp instead of being smeared by a
// fractional stretch. The ports speak device pixels; the forms loop maps in and out here.
#pragma once

#include "surface/pixel_buffer.h"

namespace twilk {

class DeviceScale {
 public:
  // The largest scale taken: beyond any screen's, and it keeps s times a size far from overflow.
  static constexpr int kMaxScale = 16;

  // The desktop's device pixels per pixel (2.0 at 192 dpi, 1.25 at 120 dpi) rounded to the nearest
  // whole number, halves up, never below 1; what is not a number counts as 1.
  static DeviceScale FromReported(double device_pixels_per_pixel);

  DeviceScale() = default;
  int factor() const { return factor_; }
  bool IsIdentity() const { return factor_ == 1; }

  // The pixel a device coordinate falls in (rounded down, also left of or above the client area).
  int ToPixel(int device) const;
  // A device area in pixels: every pixel it touches.
  Rect ToPixels(const Rect& device) const;
  // A pixel area's device pixels.
  Rect ToDevice(const Rect& pixels) const;

  // Shows `area` of `pixels` in `device` (the window's device size, whole blocks of `pixels` and
  // less than a block more), each pixel as a block.
  void Enlarge(const PixelBuffer& pixels, const Rect& area, PixelBuffer& device) const;

  friend bool operator==(const DeviceScale&, const DeviceScale&) = default;

 private:
  explicit DeviceScale(int factor) : factor_(factor) {}
  int factor_ = 1;
};

}  // namespace twilk
