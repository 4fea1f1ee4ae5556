// ClickTracker: decides which presses and releases of the mouse make a click, and which second
// press is a double-click, from when and where the user made them.
#pragma once

#include <cstdint>
#include <optional>

namespace twilk {

enum class PointerButton { Primary, Other };

// Whether the platform itself judged a press to be the second of a double-click.
enum class DoubleClickJudgement {
  ByTimeAndDistance,  // it did not: the tracker judges with the window's limits
  First,              // the platform says it is not the second press of a double-click
  Second,             // the platform says it is
};

// How close in time and place a second press must be to pair with the first.
struct DoubleClickLimits {
  std::uint32_t milliseconds = 500;  // strictly less
  int slop = 2;                      // pixels in each direction
};

class ClickTracker {
 public:
  // A second primary press within this time of the first (strictly less) may be a double-click.
  static constexpr std::uint32_t kDoubleClickMilliseconds = 500;
  // ... and within this many pixels of it in each direction.
  static constexpr int kDoubleClickSlop = 2;

  explicit ClickTracker(DoubleClickLimits limits = {}) : limits_(limits) {}

  // `time` is in milliseconds on the platform's event clock, which may wrap around. A platform
  // that judges double-clicks itself says so in `judged`, and its judgement stands.
  void Press(PointerButton button, std::uint32_t time, int x, int y,
             DoubleClickJudgement judged = DoubleClickJudgement::ByTimeAndDistance);
  // True when this release completes a click: it ends a primary press that was not the second
  // press of a double-click, and happens inside the client area.
  bool Release(PointerButton button, bool inside_client_area);

 private:
  struct FirstPress {
    std::uint32_t time;
    int x;
    int y;
  };
  DoubleClickLimits limits_;
  // The press a next one could pair with as a double-click.
  std::optional<FirstPress> first_;
  // A primary press that is not a double-click is down: its release makes a click.
  bool click_pending_ = false;
};

}  // namespace twilk
