// The release hook of platform.h, the same on every system: the line's ClosePort, run by every way
// out (an exit, a run-time error, a stop signal or Ctrl-C).
#include "platform/platform.h"

namespace {

void (*volatile ReleaseHook)() = nullptr;

}  // namespace

namespace platform {

void SetReleaseHook(void (*hook)()) { ReleaseHook = hook; }

void RunReleaseHook() {
  if (ReleaseHook) ReleaseHook();
}

}  // namespace platform
