// Writes that never wait, to the sysop's descriptors; see sink.h.
#include "platform/posix/sink.h"

#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace posix {
namespace {

// A pipe or a FIFO that polls writable has a whole page free, and takes a write of up to PIPE_BUF
// bytes whole and at once. A terminal's buffer is larger than that.
constexpr size_t Piece = PIPE_BUF;

Sink::Kind KindOf(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0) return Sink::Kind::File;
  if (S_ISSOCK(status.st_mode)) return Sink::Kind::Socket;
  if (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode)) return Sink::Kind::File;
  return Sink::Kind::Polled;
}

// Writable now; a descriptor whose reader has gone counts too, its write failing at once.
bool Writable(int fd) {
  pollfd want = {fd, POLLOUT, 0};
  return poll(&want, 1, 0) > 0 && want.revents != 0;
}

// One write that does not wait: the count taken, 0 for none. A far side that has gone takes
// everything, and loses it.
size_t WritePiece(Sink& sink, const uint8_t* bytes, size_t count) {
  if (sink.kind == Sink::Kind::Unknown) sink.kind = KindOf(sink.fd);
  if (sink.kind == Sink::Kind::Polled) {
    if (!Writable(sink.fd)) return 0;
    if (count > Piece) count = Piece;
  }
  for (;;) {
    ssize_t put = sink.kind == Sink::Kind::Socket ? send(sink.fd, bytes, count, MSG_DONTWAIT | MSG_NOSIGNAL)
                                                   : write(sink.fd, bytes, count);
    if (put >= 0) return static_cast<size_t>(put);
    if (errno == EINTR) continue;
    // A descriptor the board made non-blocking, or one shared with the line's flags.
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : count;
  }
}

}  // namespace

size_t WriteWhatFits(Sink& sink, const uint8_t* bytes, size_t count) {
  size_t gone = 0;
  while (gone < count) {
    size_t put = WritePiece(sink, bytes + gone, count - gone);
    if (put == 0) break;
    gone += put;
  }
  return gone;
}

bool WriteWhole(Sink& sink, const uint8_t* bytes, size_t count) {
  size_t put = WritePiece(sink, bytes, count);
  if (put == 0) return false;
  WriteWhatFits(sink, bytes + put, count - put);
  return true;
}

}  // namespace posix
