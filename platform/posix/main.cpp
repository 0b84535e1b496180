// The Linux program: a sysop's command when the command line names one (sysop/commands.h), else the
// door: takes the command line, sets up the local console and the ways out, then runs the door.
#include "phonedir/main.h"
#include "platform/posix/arguments.h"
#include "platform/posix/console.h"
#include "platform/posix/exit.h"
#include "sysop/commands.h"

int main(int argc, char** argv) {
  sysop::RunSysopCommand(argc - 1, argv + 1);
  posix::SetArguments(argc, argv);
  posix::StartConsole();
  posix::InstallSignalHandlers();
  PhoneDoorMain();
}
