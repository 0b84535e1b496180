// The main thread's wake-ups and the stop signals as it sees them. The main thread sleeps on one
// descriptor, the bell, while a prompt waits; the receiver thread rings it when bytes come or the far
// side hangs up, and the stop signals' handler when one comes. The handler only records the signal:
// the main thread ends the door itself, at its next look (EndIfStopped), so that the line, the
// output and the work file are only ever touched by one thread.
#pragma once

namespace posix {

// Made once, before any thread and any signal handler: the bell is then there for both.
void OpenBell();
int Bell();
// Safe in a signal handler and on any thread.
void RingBell();
// Takes every ring so far: the bell sleeps again until the next.
void QuietBell();

// From the handler: the signal is recorded and the bell rung.
void RecordStopSignal(int signal);
// What EndIfStopped runs, once, for the signal recorded; it does not return.
void OnStopSignal(void (*end)(int signal));
// Ends the door when a stop signal has come. The main thread looks wherever it may wait or work for
// long: a prompt's wait, every byte and run sent, every block read from a file, the output's waits.
void EndIfStopped();

}  // namespace posix
