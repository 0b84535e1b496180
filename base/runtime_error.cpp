// The run-time error report, shared by every layer above the platform.
#include "base/runtime_error.h"

#include "platform/platform.h"

// The other nodes may go on at once: the work file and the lock go before the report, which may wait.
void RuntimeError(uint16_t code, const char* where) {
  platform::RunCleanupHook();
  platform::RunReleaseHook();
  char report[96] = "Runtime error ";
  uint16_t n = 14;
  report[n++] = static_cast<char>('0' + code / 100 % 10);
  report[n++] = static_cast<char>('0' + code / 10 % 10);
  report[n++] = static_cast<char>('0' + code % 10);
  for (const char* p = " at "; *p; p++) report[n++] = *p;
  for (; *where && n < sizeof report - 2; where++) report[n++] = *where;
  report[n++] = '.';
  report[n] = '\0';
  platform::ConsoleMessage(report);
  platform::ConsoleFailureNote(code);
  platform::Exit(static_cast<uint8_t>(code));
}
