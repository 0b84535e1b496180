// The stop signals on Linux: SIGINT, SIGTERM and SIGHUP end the door from its main thread, which gives
// the line back first (wake.h); SIGPIPE and SIGXFSZ are ignored, so that neither a far side that has
// gone nor a full file kills the door.
#pragma once
#include <signal.h>

namespace posix {

void InstallSignalHandlers();
// The change log's last line of a call that started (change_log.cpp): how it ended (by the stop signal
// when there is one) and the status.
void RecordCallEnd(int status, int signal = 0);
// Blocks the stop signals in the calling thread and returns the mask it had: a thread started
// meanwhile inherits the block, so that only the main thread ever takes them. Put the mask back
// with pthread_sigmask(SIG_SETMASK, ...) once the thread has started.
sigset_t BlockStopSignals();

}  // namespace posix
