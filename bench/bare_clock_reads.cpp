// The floor of a run as a whole process: as many bare clock_gettime(CLOCK_REALTIME) reads as a run
// reseeds (66,199,670 at 1016 x 741), each folded into a state that is printed so that no read can
// be left out. scripts/bench.sh runs it paired with twilk-render and with the window's real run.
//
// usage: twilk_bare_clock_reads [READS]
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
  const long long reads = argc > 1 ? std::atoll(argv[1]) : 66'199'670;
  if (reads < 0) return 2;
  std::uint64_t state = 0;
  timespec now{};
  for (long long i = 0; i < reads; ++i) {
    clock_gettime(CLOCK_REALTIME, &now);
    state = (state ^ static_cast<std::uint64_t>(now.tv_sec)) + static_cast<std::uint64_t>(now.tv_nsec);
  }
  std::printf("reads=%lld state=%" PRIu64 "\n", reads, state);
  return 0;
}
