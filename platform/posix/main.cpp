// The Linux program: takes the command line, sets up the local console and the ways out, then runs
// the door.
#include "phonedir/main.h"
#include "platform/posix/arguments.h"
#include "platform/posix/console.h"
#include "platform/posix/exit.h"

int main(int argc, char** argv) {
  posix::SetArguments(argc, argv);
  posix::StartConsole();
  posix::InstallSignalHandlers();
  PhoneDoorMain();
}
