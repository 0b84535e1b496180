// The stop signals on Linux: SIGINT, SIGTERM and SIGHUP give the line back before the program ends,
// and SIGPIPE is ignored, so that a far side that has gone never kills the door.
#pragma once

namespace posix {

void InstallSignalHandlers();
// The change log's last line of a call that started (change_log.cpp): how it ended and the status.
void RecordCallEnd(int status);

}  // namespace posix
