#include "surface/circle.h"

#include <algorithm>

namespace twilk {
namespace {

// The outline is presented as pieces of its eight octant arcs, at most this many per arc, so a
// large ring costs a few dozen small rectangles instead of its whole bounding box.
constexpr int kPiecesPerArc = 8;
constexpr int kMinStepsPerPiece = 8;

int ArcSteps(int radius) {
  int steps = 0;
  for (MidpointArc arc(radius); !arc.Done(); arc.Step()) ++steps;
  return steps;
}

void AppendArcDamage(std::int64_t cx, std::int64_t cy, int radius, const Rect& bounds, std::vector<Rect>& damage) {
  // Walk the first octant once, cutting it into pieces; each piece's box is mirrored eight ways.
  const int steps = ArcSteps(radius);
  const int per_piece = std::max(kMinStepsPerPiece, (steps + kPiecesPerArc - 1) / kPiecesPerArc);
  MidpointArc arc(radius);
  while (!arc.Done()) {
    const int first_x = arc.x();
    const int top_y = arc.y();
    int last_x = first_x;
    int bottom_y = top_y;
    for (int taken = 0; taken < per_piece && !arc.Done(); ++taken, arc.Step()) {
      last_x = arc.x();
      bottom_y = arc.y();
    }
    // The piece covers offsets x in [first_x, last_x], y in [bottom_y, top_y], and their mirrors.
    const int boxes[8][4] = {
        {first_x, last_x, bottom_y, top_y},    {-last_x, -first_x, bottom_y, top_y},
        {first_x, last_x, -top_y, -bottom_y},  {-last_x, -first_x, -top_y, -bottom_y},
        {bottom_y, top_y, first_x, last_x},    {-top_y, -bottom_y, first_x, last_x},
        {bottom_y, top_y, -last_x, -first_x},  {-top_y, -bottom_y, -last_x, -first_x},
    };
    for (const auto& box : boxes) {
      const std::int64_t left = cx + box[0];
      const std::int64_t top = cy + box[2];
      const std::int64_t right = cx + box[1] + 1;
      const std::int64_t bottom = cy + box[3] + 1;
      const std::int64_t l = std::max<std::int64_t>(left, bounds.x);
      const std::int64_t t = std::max<std::int64_t>(top, bounds.y);
      const std::int64_t r = std::min<std::int64_t>(right, bounds.Right());
      const std::int64_t b = std::min<std::int64_t>(bottom, bounds.Bottom());
      if (l < r && t < b) {
        damage.push_back({static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l), static_cast<int>(b - t)});
      }
    }
  }
}

}  // namespace

void DrawCircleOutline(PixelBuffer& buffer, std::int64_t cx, std::int64_t cy, int radius, Colour colour,
                       std::vector<Rect>& damage) {
  if (radius < 0) return;
  const Rect bounds = buffer.Bounds();
  // Clip once: a ring wholly off the buffer, or one whose box lies inside it, needs no per-pixel test.
  const std::int64_t left = cx - radius;
  const std::int64_t top = cy - radius;
  const std::int64_t right = cx + radius + 1;
  const std::int64_t bottom = cy + radius + 1;
  if (right <= bounds.x || bottom <= bounds.y || left >= bounds.Right() || top >= bounds.Bottom()) return;

  const std::uint32_t pixel = colour.ToPixel();
  const bool inside = left >= bounds.x && top >= bounds.y && right <= bounds.Right() && bottom <= bounds.Bottom();
  if (inside) {
    const int x0 = static_cast<int>(cx);
    const int y0 = static_cast<int>(cy);
    ForEachCircleOffset(radius, [&](int dx, int dy) { buffer.At(x0 + dx, y0 + dy) = pixel; });
  } else {
    // A ring that crosses the edge may have a centre far off the buffer: stay in 64 bits.
    ForEachCircleOffset(radius, [&](int dx, int dy) {
      const std::int64_t px = cx + dx;
      const std::int64_t py = cy + dy;
      if (px >= bounds.x && px < bounds.Right() && py >= bounds.y && py < bounds.Bottom()) {
        buffer.At(static_cast<int>(px), static_cast<int>(py)) = pixel;
      }
    });
  }
  AppendArcDamage(cx, cy, radius, bounds, damage);
}

}  // namespace twilk
