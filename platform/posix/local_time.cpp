// The local date and time on Linux, by the time zone the environment gives (TZ, else the system's).
#include <time.h>

#include "platform/platform.h"

platform::LocalTime platform::Now() {
  time_t now = time(nullptr);
  struct tm local = {};
  localtime_r(&now, &local);
  int year = local.tm_year + 1900;
  return {{static_cast<uint8_t>(year / 100), static_cast<uint8_t>(year % 100), static_cast<uint8_t>(local.tm_mon + 1),
           static_cast<uint8_t>(local.tm_mday), static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
           static_cast<uint8_t>(local.tm_sec)}};
}
