// The ways out on Linux: the end with a status after the cleanup and release hooks, and the stop
// signals (SIGINT ends with 255, as Ctrl-C does on DOS). Their handler only records the signal
// (wake.h); the main thread ends the door at its next look, with the same hooks. Neither a dead far
// side nor a file grown past its limit kills the door: the write fails.
#include "platform/posix/exit.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/platform.h"
#include "platform/posix/console.h"
#include "platform/posix/messages.h"
#include "platform/posix/output.h"
#include "platform/posix/pacing.h"
#include "platform/posix/wake.h"

namespace {

constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void RecordSignal(int signal) { posix::RecordStopSignal(signal); }

// What the caller has not taken yet is dropped: a far side that reads slowly must not hold the end.
[[noreturn]] void EndForSignal(int signal) {
  int status = signal == SIGINT ? 255 : 128 + signal;
  posix::RecordCallEnd(status, signal);
  posix::EndRepeats();
  posix::DropLineOutput();
  platform::RunCleanupHook();
  platform::RunReleaseHook();
  posix::RestoreConsole();
  _exit(status);
}

}  // namespace

namespace platform {

void Exit(uint8_t status) {
  posix::RecordCallEnd(status);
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
  OpenBell();
  OnStopSignal(EndForSignal);
  struct sigaction stop = {};
  stop.sa_handler = RecordSignal;
  sigemptyset(&stop.sa_mask);
  for (int signal : StopSignals) sigaction(signal, &stop, nullptr);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  for (int signal : {SIGPIPE, SIGXFSZ}) sigaction(signal, &ignore, nullptr);
}

sigset_t BlockStopSignals() {
  sigset_t stop, before;
  sigemptyset(&stop);
  for (int signal : StopSignals) sigaddset(&stop, signal);
  pthread_sigmask(SIG_BLOCK, &stop, &before);
  return before;
}

}  // namespace posix
