// The ways out on Linux: the release hook that gives the line back, the end with a status, and the
// stop signals (SIGINT ends with 255, as Ctrl-C does on DOS). A dead far side never kills the door.
#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/platform.h"
#include "platform/posix/console.h"
#include "platform/posix/exit.h"
#include "platform/posix/output.h"

namespace {

void (*volatile ReleaseHook)() = nullptr;

void OnStopSignal(int signal) {
  platform::RunReleaseHook();
  posix::RestoreConsole();
  _exit(signal == SIGINT ? 255 : 128 + signal);
}

}  // namespace

namespace platform {

void SetReleaseHook(void (*hook)()) { ReleaseHook = hook; }

void RunReleaseHook() {
  if (ReleaseHook) ReleaseHook();
}

void Exit(uint8_t status) {
  posix::FinishOutput();
  RunReleaseHook();
  posix::RestoreConsole();
  _exit(status);
}

}  // namespace platform

namespace posix {

void InstallSignalHandlers() {
  struct sigaction stop = {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &stop, nullptr);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace posix
