/* A preload library for the desktop tests: counts the program's reads of the time-of-day clock.

   Every reseed of the random source reads CLOCK_REALTIME once, and nothing else in the program
   reads it, so a run of c cycles makes exactly 1 + 199,999 c reads: a count of reads is a count
   of runs, whatever the load on the machine. The count lives in the file TWILK_CLOCK_COUNT
   names, eight bytes in the machine's order, mapped shared so that the test reads it while the
   program runs. Only the thread that loaded the program is counted: that is where it runs its
   clicks, and a library's thread reading the clock for its own ends is no run. Where the program
   is started through others (Wine's loader, which also starts its server), TWILK_CLOCK_COUNT_ONLY
   names it: only a process with an argument that ends so counts.

   TWILK_CLOCK_FIXED=SECONDS fixes the time those reads give, SECONDS after midnight (of the first
   day of 1970), as twilk-render's --clock SECONDS does: a run of the program then draws what
   twilk-render draws, pixel for pixel.

   Under AddressSanitizer the sanitizer's runtime comes first in LD_PRELOAD and this library
   after it: the runtime's own clock_gettime then finds this one as the next definition, and
   this one finds the C library's. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

typedef int (*clock_gettime_fn)(clockid_t, struct timespec*);

static clock_gettime_fn next_clock_gettime;
static _Atomic uint64_t* count;
static pthread_t main_thread;
static int fixed;
static time_t fixed_seconds;

/* Whether an argument of this process ends with `name`. */
static int runs(const char* name) {
  char arguments[8192];
  int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  ssize_t length = read(fd, arguments, sizeof arguments - 1);
  close(fd);
  if (length <= 0) return 0;
  arguments[length] = '\0';
  size_t wanted = strlen(name);
  for (const char* argument = arguments; argument < arguments + length; argument += strlen(argument) + 1) {
    size_t size = strlen(argument);
    if (size >= wanted && strcmp(argument + size - wanted, name) == 0) return 1;
  }
  return 0;
}

__attribute__((constructor)) static void open_count(void) {
  next_clock_gettime = (clock_gettime_fn)dlsym(RTLD_NEXT, "clock_gettime");
  main_thread = pthread_self();
  const char* only = getenv("TWILK_CLOCK_COUNT_ONLY");
  if (only != NULL && !runs(only)) return;
  const char* fixed_at = getenv("TWILK_CLOCK_FIXED");
  if (fixed_at != NULL && *fixed_at != '\0') {
    char* end = NULL;
    const long long seconds = strtoll(fixed_at, &end, 10);
    if (*end == '\0' && seconds >= 0 && seconds < 86400) {
      fixed = 1;
      fixed_seconds = (time_t)seconds;
    }
  }
  const char* path = getenv("TWILK_CLOCK_COUNT");
  if (path == NULL) return;
  int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (ftruncate(fd, sizeof(uint64_t)) == 0) {
    void* mapped = mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped != MAP_FAILED) count = mapped;
  }
  close(fd);
}

/* Counts a read if it is the program's; 1 if its time is then the fixed one. */
static int count_read(clockid_t clock) {
  const int program = clock == CLOCK_REALTIME && pthread_equal(pthread_self(), main_thread);
  if (program && count != NULL) {
    /* Only this thread writes the count: a plain increment, no locked add, keeps a read's cost
       near what it is without the counter. */
    atomic_store_explicit(count, atomic_load_explicit(count, memory_order_relaxed) + 1, memory_order_relaxed);
  }
  return program && fixed;
}

int clock_gettime(clockid_t clock, struct timespec* time) {
  if (count_read(clock)) {
    time->tv_sec = fixed_seconds;
    time->tv_nsec = 0;
    return 0;
  }
  if (next_clock_gettime == NULL) next_clock_gettime = (clock_gettime_fn)dlsym(RTLD_NEXT, "clock_gettime");
  return next_clock_gettime(clock, time);
}

#if defined(__i386__) && defined(__GLIBC__)
/* 32-bit code built with 64-bit times (Debian's 32-bit Wine is) calls glibc's __clock_gettime64
   instead, with seconds of 64 bits. glibc's own clock_gettime reaches it by an internal call, not
   through here, so no read is counted twice. */
struct timespec64 {
  int64_t tv_sec;
  int32_t tv_nsec;
  int32_t padding;
};
typedef int (*clock_gettime64_fn)(clockid_t, struct timespec64*);
static clock_gettime64_fn next_clock_gettime64;

int __clock_gettime64(clockid_t clock, struct timespec64* time) {
  if (count_read(clock)) {
    time->tv_sec = fixed_seconds;
    time->tv_nsec = 0;
    return 0;
  }
  if (next_clock_gettime64 == NULL) next_clock_gettime64 = (clock_gettime64_fn)dlsym(RTLD_NEXT, "__clock_gettime64");
  return next_clock_gettime64(clock, time);
}
#endif
