// The sysop's messages on Linux: the timeout line, the run-time report and its reason, what is wrong
// with the set-up, and with --log the record of the call. They go to standard error, unless it is the
// caller's line itself, or with --log to that file alone, one line each with the date, the time and the
// process number in one write, so that the nodes of a board can share one log.
// - Every text is escaped (base/sysop_text.h): nothing from outside ends a line, forges one or steers
//   the sysop's terminal.
// - No message holds the call (sink.h): a line that standard error or the log does not take at once is
//   dropped, and the first line it takes again is one saying how many were.
// - A message that comes again with nothing between (no other message, no byte sent to the caller)
//   is written once; when its run ends, one line says how many more times it came.
#pragma once

namespace posix {

// One message, put together as printf does, without its line end. platform::ConsoleMessage is the
// same for a text of the core's.
void Tell(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A line for the log alone (the record of the call): nothing when --log named no file.
void Record(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A byte went to the caller, or the call ends: a run of one message ends, with its line.
void EndRepeats();

// Whether fd is the same open terminal, socket or pipe as the caller's line, as a board may leave it:
// what is written there would reach the caller. (lines.cpp)
bool SharesTheLine(int fd);

}  // namespace posix
