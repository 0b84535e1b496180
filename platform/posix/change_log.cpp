// The change log on Linux: the call's record goes to the --log file alone, through the messages'
// Record; the way out writes its last line (exit.h).
#include "platform/platform.h"
#include "platform/posix/exit.h"
#include "platform/posix/messages.h"

namespace {

constinit const char* How = nullptr;  // none until the call starts

}  // namespace

void platform::RecordChange(const char* text) { posix::Record("%s", text); }

void platform::SayHowTheCallEnds(const char* how) { How = how; }

void posix::RecordCallEnd(int status, int signal) {
  if (How && signal) posix::Record("call end: signal %d, status %d", signal, status);
  else if (How) posix::Record("call end: %s, status %d", status ? "a run-time error" : How, status);
  How = nullptr;
}
