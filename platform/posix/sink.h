// The descriptors the door writes for the sysop on Linux: standard output's echo, standard error and
// the log. The board hands them over and may share them (a pipe it reads only after the door ends, a
// terminal, a FIFO whose reader stalls), so none of them may hold the call: each write takes what the
// descriptor takes at once and never waits. Their flags are left as the board set them: a socket is
// sent to with MSG_DONTWAIT, a pipe, FIFO or terminal is polled with no wait before each piece, and a
// piece is never larger than such a descriptor takes in one go once it polls writable. A regular file
// is written as it is: the README asks for the log on a local disk, whose writes do not stall.
// What a sink does not take is its owner's to drop: the owner counts it, and says how much was lost
// in the first write the sink takes again.
#pragma once
#include <cstddef>
#include <cstdint>

namespace posix {

struct Sink {
  int fd = -1;
  enum class Kind : uint8_t { Unknown, Socket, Polled, File } kind = Kind::Unknown;  // found at the first write
};

// Writes what the sink takes at once of the bytes: the count written (0 when it took nothing).
size_t WriteWhatFits(Sink& sink, const uint8_t* bytes, size_t count);
// Writes the bytes only when the sink has room for all of them at once (a line, which must not be
// torn): whether it did. A sink that cannot tell writes what it takes.
bool WriteWhole(Sink& sink, const uint8_t* bytes, size_t count);

}  // namespace posix
