// The local date and time on DOS: its clock (functions 2Ah and 2Ch), which keeps local time. Neither
// call can fail, nor touches more than the registers it answers in (and AL, the weekday of 2Ah).
#include "platform/platform.h"

platform::LocalTime platform::Now() {
  uint16_t function = 0x2A00, year, monthDay, hourMinute, second;
  asm volatile("int $0x21" : "+a"(function), "=c"(year), "=d"(monthDay));
  function = 0x2C00;
  asm volatile("int $0x21" : "+a"(function), "=c"(hourMinute), "=d"(second));
  return {{static_cast<uint8_t>(year / 100), static_cast<uint8_t>(year % 100), static_cast<uint8_t>(monthDay >> 8),
           static_cast<uint8_t>(monthDay), static_cast<uint8_t>(hourMinute >> 8), static_cast<uint8_t>(hourMinute),
           static_cast<uint8_t>(second >> 8)}};
}
