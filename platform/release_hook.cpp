// The hooks of the ways out, the same on every system: the release hook (the line's ClosePort) and the
// cleanup hook (an unfinished work file), run by every way out (an exit, a run-time error, a stop
// signal or Ctrl-C).
#include "platform/platform.h"

namespace {

void (*volatile ReleaseHook)() = nullptr;
void (*volatile CleanupHook)() = nullptr;

}  // namespace

namespace platform {

void SetReleaseHook(void (*hook)()) { ReleaseHook = hook; }

void RunReleaseHook() {
  if (void (*hook)() = ReleaseHook) hook();
}

void SetCleanupHook(void (*hook)()) { CleanupHook = hook; }

void RunCleanupHook() {
  void (*hook)() = CleanupHook;
  CleanupHook = nullptr;
  if (hook) hook();
}

}  // namespace platform
