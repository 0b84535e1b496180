// Output to descriptors on Linux. The door hands the line and the local echo a byte or a run at a
// time; Put gathers them per descriptor so that a screen goes out in a few writes, not a system call
// (and, on a socket, a packet) per byte. What is gathered goes out when its buffer is full and before the
// program waits: a prompt's poll or any other delay, the keyboard, a message of its own, the end.
//
// The caller's line is the one descriptor that is never waited on without a bound, so that a far side
// that stops reading cannot hold the door. It is written without blocking, and what the far side does
// not take yet stays gathered. A byte sent on it counts as taken when it fits in that buffer; when the
// buffer is full, the byte waits for room as the line's LineWait says, and a byte that finds none in
// that time is not taken.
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
// Writes every byte at once, retrying short writes; a far side that has gone just loses them.
void WriteAll(int fd, const uint8_t* bytes, int count);

// The caller's line is on fd until CloseLineOutput. A socket is written with non-blocking sends; any
// other descriptor is made non-blocking and gets its flags back at the close, which first writes what
// is gathered as FinishOutput does and drops what the far side does not take. Both are safe in a
// signal handler.
void OpenLineOutput(int fd, LineWait wait);
void CloseLineOutput();
// What is gathered for the caller's line is thrown away.
void DropLineOutput();
// The transmitter-ready check: true when count more bytes fit in what is gathered for the line (or no
// line is open). One byte's handshake waits for room once however often it asks; once that wait is
// over it is false at once, until StartLineHandshake begins the next byte's.
bool LineHasRoom(int count);
void StartLineHandshake();

}  // namespace posix
