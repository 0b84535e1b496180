// The ways out on Linux: the end with a status after the release hook has given the line back, and the
// stop signals (SIGINT ends with 255, as Ctrl-C does on DOS). A dead far side never kills the door.
#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/platform.h"
#include "platform/posix/console.h"
#include "platform/posix/exit.h"
#include "platform/posix/output.h"

namespace {

void OnStopSignal(int signal) {
  platform::RunReleaseHook();
  posix::RestoreConsole();
  _exit(signal == SIGINT ? 255 : 128 + signal);
}

}  // namespace

namespace platform {

void Exit(uint8_t status) {
  posix::FlushOutput();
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
