/*
 * Fakes that the core's tests drive. FixedCellFace draws a block per character. Each
 * RecordingSurface method first appends a Call to `calls` and then asks Fails whether this call is
 * the one set to fail; only if it is not does it answer from its size, from a colour computed from
 * the point, or by moving the print position that PrintText and DrawCircle share.
 */
#include "support/fakes.h"

namespace twilk::testing {

Result<GlyphMask> FixedCellFace::Render(std::string_view text) {
  // Counted before the failure check, so failed renders count too.
  ++renders;
  if (fail_with) return *fail_with;
  GlyphMask mask;
  mask.width = static_cast<int>(text.size()) * kCellWidth;
  mask.height = kCellHeight;
  mask.advance = mask.width;
  mask.coverage.assign(static_cast<std::size_t>(mask.width * mask.height), 0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    // Rows 1 to 4 and columns 1 to 2 of each cell: "a b" gives a 12 × 6 mask with eight inked
    // pixels in cells 0 and 2 and none in cell 1.
    for (int y = 1; y < kCellHeight - 1; ++y) {
      for (int x = 1; x < kCellWidth - 1; ++x) {
        mask.coverage[static_cast<std::size_t>(y * mask.width) + i * kCellWidth + static_cast<std::size_t>(x)] = 255;
      }
    }
  }
  return mask;
}

std::optional<RunError> RecordingSurface::Fails(Op op) {
  // Counts every call of `op`, including the one that fails, and matches only the exact nth, so
  // exactly one call fails and later calls succeed. The six counters follow the six Op values.
  const int count = ++counts_[static_cast<int>(op)];
  if (fail_ && fail_->op == op && fail_->nth == count) return fail_->error;
  return std::nullopt;
}

Result<float> RecordingSurface::SurfaceWidth() {
  calls.push_back(Call{Op::SurfaceWidth});
  if (auto failure = Fails(Op::SurfaceWidth)) return *failure;
  return width_;
}

Result<float> RecordingSurface::SurfaceHeight() {
  calls.push_back(Call{Op::SurfaceHeight});
  if (auto failure = Fails(Op::SurfaceHeight)) return *failure;
  return height_;
}

Result<Colour> RecordingSurface::ColourAt(float x, float y) {
  calls.push_back(Call{Op::ColourAt, x, y});
  if (auto failure = Fails(Op::ColourAt)) return *failure;
  // Written as a negated test, so a NaN coordinate also reads as outside.
  if (!(x >= 0 && y >= 0 && x < width_ && y < height_)) return kOutsideColour;
  return SampleColour(x, y);
}

Status RecordingSurface::DrawCircle(float cx, float cy, float radius, Colour colour) {
  calls.push_back(Call{Op::DrawCircle, cx, cy, radius, colour});
  if (auto failure = Fails(Op::DrawCircle)) return *failure;
  position_ = {cx, cy};
  return {};
}

Status RecordingSurface::PrintText(std::string_view text, TextEnding ending) {
  // Records the position before the text moves it. A failed print leaves the position where it
  // was.
  calls.push_back(Call{Op::PrintText, position_.x, position_.y, 0, {}, std::string(text), ending});
  if (auto failure = Fails(Op::PrintText)) return *failure;
  if (ending == EndsLine) {
    // For example, from (12, 8) the next line starts at (0, 16); without an ending, three
    // characters move x by 12.
    position_ = {0, position_.y + FixedCellFace::kLineHeight};
  } else {
    position_.x += static_cast<float>(text.size() * FixedCellFace::kCellWidth);
  }
  return {};
}

Result<float> RecordingSurface::TextWidth(std::string_view text) {
  calls.push_back(Call{Op::TextWidth, 0, 0, 0, {}, std::string(text)});
  if (auto failure = Fails(Op::TextWidth)) return *failure;
  return static_cast<float>(text.size() * FixedCellFace::kCellWidth);
}

}  // namespace twilk::testing
