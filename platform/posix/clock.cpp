// The machine's clock on Linux: the monotonic clock in the PC timer's ticks.
#include <time.h>

#include "platform/platform.h"

uint16_t platform::Ticks() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t microseconds = static_cast<uint64_t>(now.tv_sec) * 1000000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
  return static_cast<uint16_t>(microseconds / TickMicroseconds);
}
