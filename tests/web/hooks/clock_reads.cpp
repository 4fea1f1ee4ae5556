// For the page's benchmark, in the test build of the page only: this many reads of the clock a run
// reseeds from, through the same call from WebAssembly a reseed makes and nothing else, timed by
// the worker's hooks (worker_hooks.js) beside as many bare reads of Date.now() in JavaScript.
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
