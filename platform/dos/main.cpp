// The program's C++ entry, called by start.S once the processor, the memory and the stack are set.
#include "phonedir/main.h"
#include "platform/dos/dos.h"
#include "platform/platform.h"

extern "C" [[noreturn]] void DosMain() {
  dos::Registers version{.ax = 0x3000};
  dos::Call(version);
  uint8_t major = static_cast<uint8_t>(version.ax), minor = static_cast<uint8_t>(version.ax >> 8);
  // The critical-error answer "fail" and the commit of a file's data came with DOS 3.3.
  if (major < 3 || (major == 3 && minor < 30)) {
    platform::ConsoleMessage("PHONEDOR needs DOS 3.3 or later.");
    platform::Exit(1);
  }
  dos::HookBreakAndCriticalError();
  PhoneDoorMain();
}
