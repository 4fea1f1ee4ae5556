// FileTimeClock: the time of day from the system's file-time clock, for the random source.
#pragma once

#include <windows.h>

#include "surface/random_source.h"

namespace twilk {

// Reads the system time on every call. The run reads it some 200,000 times a circle; the precise
// file time costs about half of what MinGW's clock_gettime (which calls it and then divides) does.
class FileTimeClock final : public TimeOfDayClock {
 public:
  FileTimeClock();
  void Read(ClockReading& reading) override;
  std::int64_t ToNanosecondsSinceMidnight(const ClockReading& reading) const override;

 private:
  // GetSystemTimePreciseAsFileTime from Windows 8 on, else the coarser GetSystemTimeAsFileTime.
  void(WINAPI* read_)(LPFILETIME);
};

}  // namespace twilk
