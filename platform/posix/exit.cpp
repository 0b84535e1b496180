// The ways out on Linux: the end with a status after the cleanup and release hooks, and the stop
// signals (SIGINT ends with 255, as Ctrl-C does on DOS). Neither a dead far side nor a file grown past
// its limit kills the door: the write fails.
#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/platform.h"
#include "platform/posix/console.h"
#include "platform/posix/exit.h"
#include "platform/posix/messages.h"
#include "platform/posix/output.h"

namespace {

void OnStopSignal(int signal) {
  platform::RunCleanupHook();
  platform::RunReleaseHook();
  posix::RestoreConsole();
  _exit(signal == SIGINT ? 255 : 128 + signal);
}

}  // namespace

namespace platform {

void Exit(uint8_t status) {
  posix::EndRepeats();
  posix::FinishOutput();
  RunCleanupHook();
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
  for (int signal : {SIGPIPE, SIGXFSZ}) sigaction(signal, &ignore, nullptr);
}

}  // namespace posix
