// RunTrace: listens to a run and writes what it did as JSON Lines: one "run" line, then a "circle"
// line per cycle and a "text" line per printed text. It lets a run be checked without looking at
// its pixels.
#pragma once

#include <cstdio>

#include "animation/on_click.h"
#include "surface/random_source.h"

namespace twilk {

class RunTrace final : public RunObserver {
 public:
  // `out` must stay open for the trace's life; reseeds are counted from the random source.
  RunTrace(const RandomSource& random, std::FILE* out) : random_(&random), out_(out) {}

  // Writes the "run" line; call once before the run.
  void Begin(float width, float height, int line_height);
  // Whether every line reached the file.
  bool WriteFailed() const { return write_failed_; }

  Status CircleDrawn(const CircleReport& circle) override;
  Status RowPrinted(const RowReport& row) override;

 private:
  void Write(int count);

  const RandomSource* random_;
  std::FILE* out_;
  std::uint64_t reseeds_at_start_ = 0;
  bool write_failed_ = false;
};

}  // namespace twilk
