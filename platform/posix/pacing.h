// The caller's line on Linux, at its far side's pace. The line is the one descriptor that is never
// waited on without a bound, so that a far side that stops reading cannot hold the door. It keeps its
// own gathered bytes (output.h's Put hands them here) and is written without blocking: what the far
// side does not take yet stays gathered. A byte sent on it counts as taken when it fits in that
// buffer; when the buffer is full, the byte waits for room as the line's LineWait says, and a byte
// that finds none in that time is not taken.
#pragma once
#include <cstdint>

namespace posix {

// Long enough for a character at the slowest speed the door sets (300 baud, 33 ms), so that a far side
// that takes bytes at all never runs into it.
inline constexpr int LineWaitMs = 50;
// A socket or a pipe frees room in steps that may be seconds apart for a slow reader.
inline constexpr int StallMs = 5000;

enum class LineWait : uint8_t {
  // A serial device: each byte has LineWaitMs, as a PC's handshake gives the UART its status reads,
  // and as long again after each time the far side takes some.
  PerByte,
  // A socket or standard output: a byte waits while the far side has taken some within StallMs.
  WhileTaking,
};

// The caller's line is on fd until CloseLineOutput; what was gathered for fd before goes out first. A
// socket is written with non-blocking sends; any other descriptor is made non-blocking and gets its
// flags back at the close, which first writes what is gathered as FinishLine does and drops what the
// far side does not take. Both are safe in a signal handler.
void OpenLineOutput(int fd, LineWait wait);
void CloseLineOutput();
// What is gathered for the caller's line is thrown away.
void DropLineOutput();
// The transmitter-ready check: true when count more bytes fit in what is gathered for the line (or no
// line is open). One byte's handshake waits for room once however often it asks; once that wait is
// over it is false at once, until StartLineHandshake begins the next byte's.
bool LineHasRoom(int count);
void StartLineHandshake();

// For the gatherer (output.cpp).
// Whether fd is the open line's.
bool IsLineOutput(int fd);
// Gathers the longest head of the bytes that has room, or nothing unless all of them have (whole):
// the count gathered.
uint16_t GatherForLine(const uint8_t* bytes, uint16_t count, bool whole);
// The line takes what it takes at once.
void FlushLine();
// For ms milliseconds the line is written as it takes bytes; then the rest of the time is slept. It
// ends early once wake (unless -1) is readable.
void PaceLineFor(int ms, int wake);
// Everything gathered goes out, for as long as the far side takes some within the line's wait.
void FinishLine();

}  // namespace posix
