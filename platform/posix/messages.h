// The console's own messages on Linux (the timeout line, the run-time report, what is wrong with the
// set-up): on standard error, unless it is the caller's line itself, or in the file --log names.
#pragma once

namespace posix {

// One message, put together as printf does, without its line end.
void Tell(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether fd is the same open terminal, socket or pipe as the caller's line, as a board may leave it:
// what is written there would reach the caller. (lines.cpp)
bool SharesTheLine(int fd);

}  // namespace posix
