// The Linux program: sets up the local console and the ways out, then runs the door.
#include "phonedir/main.h"
#include "platform/posix/console.h"
#include "platform/posix/exit.h"

int main() {
  posix::StartConsole();
  posix::InstallSignalHandlers();
  PhoneDoorMain();
}
