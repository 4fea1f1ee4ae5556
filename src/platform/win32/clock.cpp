// FileTimeClock: file times are 100 ns ticks since 1601-01-01, a midnight (UTC).
#include "platform/win32/clock.h"

namespace twilk {

FileTimeClock::FileTimeClock() : read_(&GetSystemTimeAsFileTime) {
  if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll"); kernel != nullptr) {
    if (FARPROC precise = GetProcAddress(kernel, "GetSystemTimePreciseAsFileTime"); precise != nullptr) {
      read_ = reinterpret_cast<void(WINAPI*)(LPFILETIME)>(reinterpret_cast<void*>(precise));
    }
  }
}

void FileTimeClock::Read(ClockReading& reading) {
  FILETIME now{};
  read_(&now);
  reading.count = static_cast<std::int64_t>((std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime);
}

// The 64-bit remainder is a library call in 32-bit code: one more reason to leave it to the draw.
std::int64_t FileTimeClock::ToNanosecondsSinceMidnight(const ClockReading& reading) const {
  constexpr std::uint64_t kTicksPerDay = 86400ULL * 10'000'000ULL;
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(reading.count) % kTicksPerDay) * 100;
}

}  // namespace twilk
