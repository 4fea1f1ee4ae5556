// RandomSource: the program's one generator, reseeded from the time-of-day clock. The clock is an
// input so that a run can be replayed with a fixed time.
#pragma once

#include <cstdint>
#include <ctime>

namespace twilk {

// A clock's reading as it came, before any arithmetic. The system clock's read lands in `time`
// where the kernel writes it: copying it out after the read, through a 16-byte load of two 8-byte
// stores, costs as much again as the arithmetic it replaces. Other clocks keep a single count.
struct ClockReading {
  timespec time{};
  std::int64_t count = 0;
};

// Reading the clock and turning a reading into a time of day are apart: the system's clock read
// waits for every instruction before it to finish, so any arithmetic between two reads would be
// paid on top of each read. A reseed only reads; the arithmetic waits until a value is drawn.
class TimeOfDayClock {
 public:
  virtual ~TimeOfDayClock() = default;
  // One read of the clock into `reading`, and nothing else.
  virtual void Read(ClockReading& reading) = 0;
  // `count` reads one after another, the last left in `reading`; none is skipped, so a pause of
  // reads lasts as long as they take. A clock whose read is a call into another runtime (the
  // page's) makes them all there, each at the cost of a read where the clock lives.
  virtual void ReadRepeatedly(std::int32_t count, ClockReading& reading) {
    for (std::int32_t i = 0; i < count; ++i) Read(reading);
  }
  // Nanoseconds since midnight (UTC for the system clock) at `reading`.
  virtual std::int64_t ToNanosecondsSinceMidnight(const ClockReading& reading) const = 0;

  std::int64_t NanosecondsSinceMidnight() {
    ClockReading reading;
    Read(reading);
    return ToNanosecondsSinceMidnight(reading);
  }
};

// Always the same time of day: replays a run exactly.
class FixedClock final : public TimeOfDayClock {
 public:
  explicit FixedClock(std::int64_t nanoseconds) : nanoseconds_(nanoseconds) {}
  void Read(ClockReading& reading) override { reading.count = nanoseconds_; }
  std::int64_t ToNanosecondsSinceMidnight(const ClockReading& reading) const override { return reading.count; }

 private:
  std::int64_t nanoseconds_;
};

class RandomSource {
 public:
  explicit RandomSource(TimeOfDayClock& clock) : clock_(&clock) { Reseed(); reseeds_ = 0; }

  // One clock read, kept as it came. The pause calls this some 200,000 times between two draws,
  // so the reading becomes the generator's state only when the next value is drawn.
  void Reseed() {
    clock_->Read(reading_);
    unmixed_ = true;
    ++reseeds_;
  }

  // `count` reseeds in a row, as a pause makes them: as many clock reads, the last of which the
  // next draw mixes in, as after as many calls of Reseed().
  void Reseed(std::int32_t count) {
    if (count <= 0) return;
    clock_->ReadRepeatedly(count, reading_);
    unmixed_ = true;
    reseeds_ += static_cast<std::uint64_t>(count);
  }

  // At least 0 and below 1: the top 24 bits of the state, exact in single precision.
  float NextRandom() {
    if (unmixed_) {
      state_ = Mix(static_cast<std::uint64_t>(clock_->ToNanosecondsSinceMidnight(reading_)));
      unmixed_ = false;
    }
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
  ClockReading reading_;
  bool unmixed_ = false;
  std::uint64_t state_ = 0;
  std::uint64_t reseeds_ = 0;
};

}  // namespace twilk
