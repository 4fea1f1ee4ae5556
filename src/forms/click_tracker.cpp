// Which presses and releases make clicks and double-clicks.
#include "forms/click_tracker.h"

#include <cstdlib>

namespace twilk {

void ClickTracker::Press(PointerButton button, std::uint32_t time, int x, int y, DoubleClickJudgement judged) {
  if (button != PointerButton::Primary) {
    // Another button between two presses breaks the pair.
    first_.reset();
    click_pending_ = false;
    return;
  }
  // Unsigned subtraction keeps working across the clock's wrap-around.
  const bool is_double =
      judged == DoubleClickJudgement::ByTimeAndDistance
          ? first_ && time - first_->time < limits_.milliseconds && std::abs(x - first_->x) <= limits_.distance &&
                std::abs(y - first_->y) <= limits_.distance
          : judged == DoubleClickJudgement::Second;
  if (is_double) {
    // A third press starts afresh rather than pairing with the second.
    first_.reset();
    click_pending_ = false;
    return;
  }
  first_ = FirstPress{time, x, y};
  click_pending_ = true;
}

bool ClickTracker::Release(PointerButton button, bool inside_client_area) {
  if (button != PointerButton::Primary || !click_pending_) return false;
  click_pending_ = false;
  return inside_client_area;
}

void ClickTracker::Cancel() {
  first_.reset();
  click_pending_ = false;
}

}  // namespace twilk
