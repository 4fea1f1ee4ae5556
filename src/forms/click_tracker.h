// ClickTracker: decides which presses and releases of the mouse make a click, and which second
// press is a double-click, from when and where the user made them.
#pragma once

#include <cstdint>
#include <optional>

namespace twilk {

enum class PointerButton { Primary, Other };

// When a second press pairs with the first. The defaults hold where the desktop publishes none.
struct DoubleClickLimits {
  // A second primary press within this time of the first (strictly less) may be a double-click...
  std::uint32_t milliseconds = 500;
  // ... and within this many pixels of it in each direction.
  int distance = 2;
  friend bool operator==(const DoubleClickLimits&, const DoubleClickLimits&) = default;
};

// Whether the platform itself judged a press to be the second of a double-click (Windows and the
// browser do, with their own settings); where it did not, the tracker judges by time and distance.
enum class DoubleClickJudgement { ByTimeAndDistance, First, Second };

class ClickTracker {
 public:
  explicit ClickTracker(DoubleClickLimits limits = {}) : limits_(limits) {}

  // `time` is in milliseconds on the platform's event clock, which may wrap around.
  void Press(PointerButton button, std::uint32_t time, int x, int y,
             DoubleClickJudgement judged = DoubleClickJudgement::ByTimeAndDistance);
  // True when this release completes a click: it ends a primary press that was not the second
  // press of a double-click, and happens inside the client area.
  bool Release(PointerButton button, bool inside_client_area);
  // The press that is down will have no release; the next press pairs with nothing before it.
  void Cancel();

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
