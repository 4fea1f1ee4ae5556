// For the page's benchmark, in the test build of the page only: this many bare reads of the clock
// a run reseeds from, nothing else, timed by the worker's hooks (worker_hooks.js).
#include <emscripten/emscripten.h>

#include <cstdint>

#include "platform/web/resources.h"

extern "C" EMSCRIPTEN_KEEPALIVE double twilk_web_clock_reads(double count) {
  twilk::WebClock clock;
  twilk::ClockReading reading;
  std::int64_t sum = 0;
  for (double i = 0; i < count; ++i) {
    clock.Read(reading);
    sum += reading.count;
  }
  return static_cast<double>(sum);
}
