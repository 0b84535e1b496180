// The ways out on DOS. Each one removes an unfinished work file (the cleanup hook), gives the line back (the release hook), takes this program's Ctrl-C
// and critical-error handlers off again, and ends through DOS with the status; Ctrl-C ends with 255.
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace platform {

void Exit(uint8_t status) {
  RunCleanupHook();
  RunReleaseHook();
  dos::UnhookBreakAndCriticalError();
  for (;;) {
    dos::Registers r{.ax = static_cast<uint16_t>(0x4C00 | status)};
    dos::Call(r);
  }
}

}  // namespace platform

extern "C" [[noreturn]] void DosBreak() { platform::Exit(255); }
