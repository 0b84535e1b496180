// The bell and the stop signals' record; see wake.h.
#include "platform/posix/wake.h"

#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace posix {
namespace {

int BellFd = -1;
volatile sig_atomic_t Recorded = 0;
void (*End)(int signal) = nullptr;

}  // namespace

void OpenBell() {
  if (BellFd < 0) BellFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

int Bell() { return BellFd; }

// The handler may interrupt a call whose errno the main thread is about to read.
void RingBell() {
  int saved = errno;
  uint64_t one = 1;
  if (BellFd >= 0) (void)!write(BellFd, &one, sizeof one);
  errno = saved;
}

void QuietBell() {
  uint64_t rings;
  if (BellFd >= 0) (void)!read(BellFd, &rings, sizeof rings);
}

void RecordStopSignal(int signal) {
  Recorded = signal;
  RingBell();
}

void OnStopSignal(void (*end)(int signal)) { End = end; }

void EndIfStopped() {
  int signal = Recorded;
  if (signal == 0 || End == nullptr) return;
  void (*end)(int) = End;
  End = nullptr;  // the way out may pass a look of its own
  end(signal);
}

}  // namespace posix
