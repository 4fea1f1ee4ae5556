// Aliased circle outlines: integer midpoint with 8-way symmetry, every pixel plotted once.
#pragma once

#include <cstdint>
#include <vector>

#include "surface/pixel_buffer.h"

namespace twilk {

// The midpoint walk along the first octant arc, from (0, radius) while x <= y.
class MidpointArc {
 public:
  explicit MidpointArc(int radius) : y_(radius), decision_(1 - radius) {}
  bool Done() const { return x_ > y_; }
  int x() const { return x_; }
  int y() const { return y_; }
  void Step() {
    if (decision_ < 0) {
      decision_ += 2 * x_ + 3;
    } else {
      decision_ += 2 * (x_ - y_) + 5;
      --y_;
    }
    ++x_;
  }

 private:
  int x_ = 0;
  int y_;
  int decision_;
};

// Calls plot(dx, dy) once for every offset of a circle's outline, radius 0 being the centre alone.
template <typename Plot>
void ForEachCircleOffset(int radius, Plot&& plot) {
  for (MidpointArc arc(radius); !arc.Done(); arc.Step()) {
    const int x = arc.x();
    const int y = arc.y();
    if (x == 0) {
      plot(0, y);
      if (y != 0) {
        plot(0, -y);
        plot(y, 0);
        plot(-y, 0);
      }
    } else if (x == y) {
      plot(x, y);
      plot(-x, y);
      plot(x, -y);
      plot(-x, -y);
    } else {
      plot(x, y);
      plot(-x, y);
      plot(x, -y);
      plot(-x, -y);
      plot(y, x);
      plot(-y, x);
      plot(y, -x);
      plot(-y, -x);
    }
  }
}

// Draws the outline centred on pixel (cx, cy), clipped to the buffer, and appends to `damage`
// a few small rectangles that together cover every pixel it changed.
void DrawCircleOutline(PixelBuffer& buffer, std::int64_t cx, std::int64_t cy, int radius, Colour colour,
                       std::vector<Rect>& damage);

}  // namespace twilk
