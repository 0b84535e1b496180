// Output to a descriptor on Linux. The door hands the line and the local echo one byte at a time;
// Put gathers them per descriptor so that a screen goes out in a few writes, not a system call (and,
// on a socket, a packet) per byte. Everything gathered goes out before the door waits for the caller,
// reads the keyboard, works on a file, writes a message of its own, or ends, so the caller never waits
// for bytes while the door does something else.
#pragma once
#include <cstdint>

namespace posix {

void Put(int fd, const uint8_t* bytes, int count);
void FlushOutput();
// Writes every byte at once, retrying short writes; a far side that has gone just loses them.
void WriteAll(int fd, const uint8_t* bytes, int count);

}  // namespace posix
