// FileTimeClock: file times are 100 ns ticks since 1601-01-01, a midnight (UTC).
#include "platform/win32/file_time_clock.h"

namespace twilk::win32 {

// Starts on the coarse reader so read_ is never null; the precise one replaces it only when
// kernel32 exports it.
FileTimeClock::FileTimeClock() : read_(&GetSystemTimeAsFileTime) {
  if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll"); kernel != nullptr) {
    if (FARPROC precise = GetProcAddress(kernel, "GetSystemTimePreciseAsFileTime"); precise != nullptr) {
      read_ = reinterpret_cast<void(WINAPI*)(LPFILETIME)>(reinterpret_cast<void*>(precise));
    }
  }
}

std::int64_t FileTimeClock::NanosecondsSinceMidnight() {
  FILETIME now{};
  read_(&now);
  const std::uint64_t ticks = (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
  // A day plus 5 ticks leaves 5, so 500 ns; any remainder is under 8.64e11 ticks, so times 100
  // fits.
  constexpr std::uint64_t kTicksPerDay = 86400ULL * 10'000'000ULL;
  return static_cast<std::int64_t>(ticks % kTicksPerDay) * 100;
}

}  // namespace twilk::win32
