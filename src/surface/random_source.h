// RandomSource: the program's one generator, reseeded from the time-of-day clock. The clock is an
// input so that a run can be replayed with a fixed time.
#pragma once

#include <cstdint>

namespace twilk {

class TimeOfDayClock {
 public:
  virtual ~TimeOfDayClock() = default;
  // Nanoseconds since midnight (UTC for the system clock).
  virtual std::int64_t NanosecondsSinceMidnight() = 0;
};

// Always the same time of day: replays a run exactly.
class FixedClock final : public TimeOfDayClock {
 public:
  explicit FixedClock(std::int64_t nanoseconds) : nanoseconds_(nanoseconds) {}
  std::int64_t NanosecondsSinceMidnight() override { return nanoseconds_; }

 private:
  std::int64_t nanoseconds_;
};

class RandomSource {
 public:
  explicit RandomSource(TimeOfDayClock& clock) : clock_(&clock) { Reseed(); reseeds_ = 0; }

  // One clock read and a constant-time mix of it into the generator's state.
  void Reseed() {
    state_ = Mix(static_cast<std::uint64_t>(clock_->NanosecondsSinceMidnight()));
    ++reseeds_;
  }

  // At least 0 and below 1: the top 24 bits of the state, exact in single precision.
  float NextRandom() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto bits = static_cast<std::uint32_t>(Mix(state_) >> 40);
    return static_cast<float>(bits) * (1.0f / 16777216.0f);
  }

  std::uint64_t reseeds() const { return reseeds_; }

 private:
  // splitmix64's finaliser: neighbouring clock readings give unrelated states.
  static constexpr std::uint64_t Mix(std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  TimeOfDayClock* clock_;
  std::uint64_t state_ = 0;
  std::uint64_t reseeds_ = 0;
};

}  // namespace twilk
