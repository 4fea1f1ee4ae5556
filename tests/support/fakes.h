// Test doubles for the core: a fixed-cell text face, clocks, and a surface that records every call
// and can be told to fail one of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "surface/drawing_surface.h"
#include "surface/random_source.h"
#include "surface/text_face.h"
#include "support/printers.h"

namespace twilk::testing {

// Every character is a cell of kCellWidth x kCellHeight; a non-space inks its cell but for a
// one-pixel margin, a space inks nothing. Lines are kLineHeight apart.
class FixedCellFace final : public TextFace {
 public:
  static constexpr int kCellWidth = 4;
  static constexpr int kCellHeight = 6;
  static constexpr int kLineHeight = 8;

  int LineHeight() const override { return kLineHeight; }
  Result<int> Width(std::string_view text) override { return static_cast<int>(text.size()) * kCellWidth; }
  Result<GlyphMask> Render(std::string_view text) override;

  int renders = 0;
  std::optional<RunError> fail_with;
};

// Counts its reads; returns a fixed time unless told to advance.
class CountingClock final : public TimeOfDayClock {
 public:
  explicit CountingClock(std::int64_t start = 0, std::int64_t step = 0) : now_(start), step_(step) {}
  void Read(ClockReading& reading) override {
    ++reads;
    reading.count = now_;
    now_ += step_;
  }
  std::int64_t ToNanosecondsSinceMidnight(const ClockReading& reading) const override { return reading.count; }
  std::uint64_t reads = 0;

 private:
  std::int64_t now_;
  std::int64_t step_;
};

enum class Op { SurfaceWidth, SurfaceHeight, ColourAt, DrawCircle, PrintText, TextWidth };

struct Call {
  explicit Call(Op op, float x = 0, float y = 0, float radius = 0, Colour colour = {}, std::string text = {},
                TextEnding ending = EndsLine)
      : op(op), x(x), y(y), radius(radius), colour(colour), text(std::move(text)), ending(ending) {}
  Op op;
  float x;
  float y;
  float radius;
  Colour colour;
  std::string text;
  TextEnding ending;
};

// A surface of a given size with no pixels: it answers ColourAt with a colour made from the point,
// moves the print position as a real surface does (fixed-cell text), and records every call.
class RecordingSurface final : public DrawingSurface {
 public:
  RecordingSurface(float width, float height) : width_(width), height_(height) {}

  // Makes the `nth` call (counting from 1) of `op` fail with `error`.
  void FailOn(Op op, int nth, RunError error) { fail_ = Failure{op, nth, std::move(error)}; }
  void SetWidth(float width) { width_ = width; }
  void SetHeight(float height) { height_ = height; }

  Result<float> SurfaceWidth() override;
  Result<float> SurfaceHeight() override;
  Result<Colour> ColourAt(float x, float y) override;
  Status DrawCircle(float cx, float cy, float radius, Colour colour) override;
  Status PrintText(std::string_view text, TextEnding ending) override;
  Result<float> TextWidth(std::string_view text) override;
  PrintPosition CurrentPrintPosition() const override { return position_; }

  std::vector<Call> calls;

  static Colour SampleColour(float x, float y) {
    return Colour(static_cast<std::int32_t>((static_cast<std::uint32_t>(x) * 131u + static_cast<std::uint32_t>(y)) & 0xFFFFFF));
  }

 private:
  struct Failure {
    Op op;
    int nth;
    RunError error;
  };
  std::optional<RunError> Fails(Op op);

  float width_;
  float height_;
  PrintPosition position_;
  std::optional<Failure> fail_;
  int counts_[6] = {};
};

}  // namespace twilk::testing
