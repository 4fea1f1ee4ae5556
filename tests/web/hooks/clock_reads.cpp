// For the page's benchmark, in the test build of the page only: this many reads of the clock a run
// reseeds from, made as a run's pauses make them (199,999 at a time through the port's clock, the
// rest in one more call) and nothing else, timed by the worker's hooks (worker_hooks.js) beside as
// many bare reads of Date.now() in JavaScript.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>

#include "platform/web/resources.h"

extern "C" EMSCRIPTEN_KEEPALIVE double twilk_web_clock_reads(double count) {
  twilk::WebClock clock;
  twilk::ClockReading reading;
  std::int64_t sum = 0;
  for (double left = count; left > 0;) {
    const auto reads = static_cast<std::int32_t>(std::min(left, 199'999.0));
    clock.ReadRepeatedly(reads, reading);
    sum += reading.count;
    left -= reads;
  }
  return static_cast<double>(sum);
}
