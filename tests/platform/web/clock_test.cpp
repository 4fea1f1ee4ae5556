// The page's time of day: Date.now()'s milliseconds since 1970 UTC, as nanoseconds since midnight.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/web/resources.h"

namespace twilk {
namespace {

constexpr std::int64_t kDay = std::int64_t{86400} * 1000;  // milliseconds
constexpr std::int64_t kNanosecondsPerMillisecond = 1000000;

TEST(WebClockTest, TurnsMillisecondsSince1970IntoTheTimeOfDay) {
  struct Case {
    const char* what;
    double milliseconds;
    std::int64_t nanoseconds;
  };
  const Case cases[] = {
      {"1970's first midnight", 0, 0},
      {"its last millisecond", kDay - 1, (kDay - 1) * kNanosecondsPerMillisecond},
      {"the next midnight starts the day again", kDay, 0},
      {"13 December 2026, 10:45:30.123 UTC", 1797158730123.0, ((10 * 60 + 45) * 60 + 30) * 1000000000LL + 123000000},
      {"a day many years on, just before midnight", 20000 * static_cast<double>(kDay) - 1,
       (kDay - 1) * kNanosecondsPerMillisecond},
      {"a clock set before 1970 still lands within its day", -1, (kDay - 1) * kNanosecondsPerMillisecond},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WebClock::MillisecondsToTimeOfDay(c.milliseconds), c.nanoseconds) << c.what;
  }
}

// A reseed reads Date.now() and nothing else: the reading, once turned into a time of day, lies
// between two reads of Date.now() made around it.
TEST(WebClockTest, ReadsDateNow) {
  WebClock clock;
  ClockReading reading;
  const double before = emscripten_date_now();
  clock.Read(reading);
  const double after = emscripten_date_now();
  const std::int64_t read = clock.ToNanosecondsSinceMidnight(reading);
  const std::int64_t from = WebClock::MillisecondsToTimeOfDay(before);
  const std::int64_t to = WebClock::MillisecondsToTimeOfDay(after);
  EXPECT_EQ(read % kNanosecondsPerMillisecond, 0);
  if (from <= to) {  // not across midnight
    EXPECT_GE(read, from);
    EXPECT_LE(read, to);
  }
}

// A pause's reads are made in the worker's JavaScript, every one of them: counted here by a
// Date.now() that counts its calls. The reading is the last.
TEST(WebClockTest, ReadsDateNowAsOftenAsAPauseAsks) {
  WebClock clock;
  ClockReading reading;
  const double before = emscripten_date_now();
  EM_ASM({
    Module.realDateNow = Date.now;
    Module.dateNowCalls = 0;
    Date.now = () => { ++Module.dateNowCalls; return Module.realDateNow(); };
  });
  clock.ReadRepeatedly(199'999, reading);
  const int calls = EM_ASM_INT({
    Date.now = Module.realDateNow;
    return Module.dateNowCalls;
  });
  const double after = emscripten_date_now();
  EXPECT_EQ(calls, 199'999);
  double read = 0;
  std::memcpy(&read, &reading.count, sizeof read);
  EXPECT_GE(read, before);
  EXPECT_LE(read, after);
}

}  // namespace
}  // namespace twilk
