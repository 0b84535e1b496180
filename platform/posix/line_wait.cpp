// A prompt's wait on Linux: the main thread sleeps on its bell (wake.h) until a byte comes, the far
// side hangs up, a stop signal comes or the inactivity limit passes on the monotonic clock, the
// caller's line written meanwhile as it takes what is gathered. Nothing else wakes it, but once a
// second for a carrier that only a look shows, or for a stalled line whose own end may come first.
#include <time.h>

#include <cstdint>

#include "platform/platform.h"
#include "platform/posix/output.h"
#include "platform/posix/port_driver.h"
#include "platform/posix/wake.h"

namespace {

constexpr uint64_t IdleLimitMs = 30000;
constexpr uint64_t LookEveryMs = 1000;
// Where the system refused the bell, nothing wakes the wait: it looks as often as a PC does.
constexpr uint64_t NoBellLookMs = 50;

uint64_t Began = 0;

uint64_t MonotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

}  // namespace

bool platform::IdleWait(uint16_t emptyPolls, bool stalled) {
  uint64_t now = MonotonicMs();
  if (emptyPolls == 0) Began = now;
  if (now - Began >= IdleLimitMs) return false;
  uint64_t sleep = Began + IdleLimitMs - now;
  if ((stalled || posix::CarrierOnlyByLooking()) && sleep > LookEveryMs) sleep = LookEveryMs;
  if (posix::Bell() < 0 && sleep > NoBellLookMs) sleep = NoBellLookMs;
  // The line's bytes go out before its receiver's thread starts, so that its start does not hold up
  // the caller's first screen.
  posix::FlushOutput();
  posix::BeginReceiving();
  posix::Pause(static_cast<int>(sleep), posix::Bell());
  posix::QuietBell();
  posix::EndIfStopped();
  return true;
}
