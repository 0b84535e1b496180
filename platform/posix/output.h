// Output to descriptors on Linux. The door hands the line and the local echo a byte or a run at a
// time; Put gathers them per descriptor so that a screen goes out in a few writes, not a system call
// (and, on a socket, a packet) per byte. What is gathered goes out when its buffer is full and before the
// program waits: a prompt's poll or any other delay, the keyboard, a message of its own, the end.
// The caller's line keeps its own gathered bytes, written at its far side's pace (pacing.h); every
// other descriptor is a sink (sink.h) that is never waited on: what it does not take stays gathered,
// what finds its buffer full while it takes nothing is dropped, and once it takes again a line in its
// output says how many bytes were lost.
#pragma once
#include <cstdint>

namespace posix {

void Put(int fd, const uint8_t* bytes, int count);
// Gathers the longest head of the bytes that fits in what fd has room for now without a wait, and
// returns its length: on the caller's line the room its buffer has, elsewhere all of them.
uint16_t PutWhatFits(int fd, const uint8_t* bytes, uint16_t count);
// Writes what is gathered; the caller's line takes what it takes at once.
void FlushOutput();
// A delay of ms milliseconds, during which the caller's line is written as it takes bytes; it ends
// early once wake (unless -1) is readable.
void Pause(int ms, int wake);
// At the end: everything gathered goes out, the caller's line's for as long as its far side takes some
// within the line's wait.
void FinishOutput();
// Writes every byte, waiting as long as fd needs, for the answers of a run without a call (--help);
// a far side that has gone just loses them.
void WriteAll(int fd, const uint8_t* bytes, int count);

}  // namespace posix
