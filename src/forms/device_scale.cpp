#include "forms/device_scale.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace twilk {

DeviceScale DeviceScale::FromReported(double device_pixels_per_pixel) {
  if (!(device_pixels_per_pixel >= 1.5)) return DeviceScale(1);  // also NaN
  if (device_pixels_per_pixel >= kMaxScale) return DeviceScale(kMaxScale);
  return DeviceScale(static_cast<int>(std::floor(device_pixels_per_pixel + 0.5)));
}

int DeviceScale::ToPixel(int device) const {
  // Floor division: a device coordinate of -1 lies in pixel -1, not 0.
  const int quotient = device / factor_;
  return (device % factor_ != 0 && device < 0) ? quotient - 1 : quotient;
}

Rect DeviceScale::ToPixels(const Rect& device) const {
  if (device.IsEmpty()) return {};
  const int left = ToPixel(device.x);
  const int top = ToPixel(device.y);
  const int right = ToPixel(device.Right() - 1) + 1;
  const int bottom = ToPixel(device.Bottom() - 1) + 1;
  return {left, top, right - left, bottom - top};
}

Rect DeviceScale::ToDevice(const Rect& pixels) const {
  return {pixels.x * factor_, pixels.y * factor_, pixels.width * factor_, pixels.height * factor_};
}

void DeviceScale::Enlarge(const PixelBuffer& pixels, const Rect& area, PixelBuffer& device) const {
  // The window may be up to a block short of one more pixel wider and taller: that strip is left.
  assert(device.width() / factor_ == pixels.width() && device.height() / factor_ == pixels.height());
  const Rect clipped = area.Intersect(pixels.Bounds());
  for (int y = clipped.y; y < clipped.Bottom(); ++y) {
    const std::uint32_t* from = pixels.Row(y) + clipped.x;
    std::uint32_t* first = device.Row(y * factor_) + clipped.x * factor_;
    std::uint32_t* out = first;
    for (int x = 0; x < clipped.width; ++x) out = std::fill_n(out, factor_, from[x]);
    // The block's other rows are copies of its first.
    for (int row = 1; row < factor_; ++row) std::copy(first, out, device.Row(y * factor_ + row) + clipped.x * factor_);
  }
}

}  // namespace twilk
