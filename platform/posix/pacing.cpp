// The caller's line at its far side's pace; see pacing.h.
#include "platform/posix/pacing.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/output.h"
#include "platform/posix/wake.h"

namespace posix {
namespace {

// A listing page with its prompt fits, so that a page goes out in one write.
constexpr int Capacity = 4096;
// A socket or a terminal reports POLLOUT only once a good part of its buffer is free again, while a
// write succeeds as soon as any of it is: a stalled line is tried again this often.
constexpr int RetryMs = 5;
// A Unix socket frees the room of a write only once its far side has read all of it, so that once it is
// full a write larger than a slow reader takes within StallMs would look like a stall. Its writes go in
// pieces this small, which a reader at 300 baud frees every two seconds, until its far side has shown
// that it reads whole writes in good time (see WholeWriteFits). A TCP socket frees room as the far side
// acknowledges bytes, however they were written; pieces there would only make small packets.
constexpr size_t SocketPiece = 64;

// What the far side of a Unix socket has been seen to read.
struct Pace {
  timespec seenEmpty = {};  // when the socket last held nothing unread
  long sentSince = 0;       // bytes written since then
  long proven = 0;          // the most it has read, from empty to empty, within half of StallMs
};

struct Line {
  int fd = -1;
  bool socket = false;
  bool pieces = false;    // a Unix socket: see SocketPiece
  Pace pace;
  int restoreFlags = -1;  // the descriptor's flags before the open made it non-blocking
  bool waitOver = false;  // the current byte's handshake has had its wait
  LineWait wait = LineWait::PerByte;
  timespec since = {};    // what the wait for room counts from: the far side last took a byte
  int filled = 0;         // the gathered bytes
  uint8_t bytes[Capacity];
};
Line CallerLine;

int Free() { return Capacity - CallerLine.filled; }

timespec Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

timespec After(timespec at, int ms) {
  at.tv_sec += ms / 1000;
  at.tv_nsec += (ms % 1000) * 1000000L;
  if (at.tv_nsec >= 1000000000L) {
    at.tv_sec++;
    at.tv_nsec -= 1000000000L;
  }
  return at;
}

// Whole milliseconds left until at, rounded up; 0 once it has passed.
int MsUntil(const timespec& at) {
  timespec now = Now();
  long long left = (at.tv_sec - now.tv_sec) * 1000000000LL + (at.tv_nsec - now.tv_nsec);
  return left <= 0 ? 0 : static_cast<int>((left + 999999) / 1000000);
}

// True when fd takes bytes within ms; false when it does not, or when wake (unless -1) is readable
// first.
bool WaitWritable(int fd, int ms, int wake = -1) {
  pollfd want[2] = {{fd, POLLOUT, 0}, {wake, POLLIN, 0}};
  return poll(want, 2, ms) > 0 && want[1].revents == 0;
}

// Whether count bytes may go to a Unix socket in one write: its far side has read all that was sent,
// and has once read as many in half of StallMs. Bytes left unread forget what it showed: a far side
// that has slowed down is trusted again once it has caught up.
bool WholeWriteFits(Pace& pace, int fd, size_t count) {
  int unread = 0;
  if (ioctl(fd, SIOCOUTQ, &unread) != 0 || unread > 0) {
    pace.proven = 0;
    return false;
  }
  timespec now = Now();
  if (pace.sentSince > pace.proven && MsUntil(After(pace.seenEmpty, StallMs / 2)) > 0) pace.proven = pace.sentSince;
  pace.seenEmpty = now;
  pace.sentSince = 0;
  return count <= static_cast<size_t>(pace.proven);
}

// The writes of the line that never block, while it takes all of them; what it takes leaves the
// buffer. A far side that has gone takes everything, and loses it. True when any byte went.
bool WriteLine() {
  Line& line = CallerLine;
  int gone = 0;
  size_t most =
      line.pieces && !WholeWriteFits(line.pace, line.fd, static_cast<size_t>(line.filled)) ? SocketPiece : Capacity;
  while (gone < line.filled) {
    size_t count = static_cast<size_t>(line.filled - gone);
    if (count > most) count = most;
    ssize_t put = line.socket ? send(line.fd, line.bytes + gone, count, MSG_DONTWAIT | MSG_NOSIGNAL)
                              : write(line.fd, line.bytes + gone, count);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    gone = put < 0 ? line.filled : gone + static_cast<int>(put);
    if (put >= 0 && static_cast<size_t>(put) < count) break;
  }
  std::memmove(line.bytes, line.bytes + gone, static_cast<size_t>(line.filled - gone));
  line.filled -= gone;
  line.pace.sentSince += gone;
  if (gone > 0) line.since = Now();
  return gone > 0;
}

// Writes the line until want bytes of its buffer are free, or its wait is over (see LineWait).
bool MakeRoom(int want) {
  bool perByte = CallerLine.wait == LineWait::PerByte;
  if (perByte) CallerLine.since = Now();
  for (;;) {
    WriteLine();
    if (Free() >= want) return true;
    int left = MsUntil(After(CallerLine.since, perByte ? LineWaitMs : StallMs));
    if (left == 0) return false;
    WaitWritable(CallerLine.fd, left < RetryMs ? left : RetryMs);
    EndIfStopped();
  }
}

}  // namespace

bool IsLineOutput(int fd) { return fd >= 0 && fd == CallerLine.fd; }

uint16_t GatherForLine(const uint8_t* bytes, uint16_t count, bool whole) {
  int room = Free();
  if (room < count) {
    if (whole) return 0;
    count = static_cast<uint16_t>(room);
  }
  std::memcpy(CallerLine.bytes + CallerLine.filled, bytes, count);
  CallerLine.filled += count;
  return count;
}

void FlushLine() {
  if (CallerLine.filled > 0) WriteLine();
}

void PaceLineFor(int ms, int wake) {
  timespec until = After(Now(), ms);
  while (CallerLine.filled > 0 && WaitWritable(CallerLine.fd, MsUntil(until), wake) && WriteLine()) {
  }
  pollfd bell = {wake, POLLIN, 0};
  for (int left = MsUntil(until); left > 0 && poll(&bell, 1, left) <= 0; left = MsUntil(until)) {
  }
}

void FinishLine() {
  if (CallerLine.filled > 0) MakeRoom(Capacity);
}

void OpenLineOutput(int fd, LineWait wait) {
  FlushOutput();
  struct stat status;
  bool socket = fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
  int domain = -1;
  socklen_t size = sizeof domain;
  bool unixSocket = socket && getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) == 0 && domain == AF_UNIX;
  timespec now = Now();
  CallerLine.fd = fd;
  CallerLine.socket = socket;
  CallerLine.pieces = unixSocket;
  CallerLine.pace = Pace{.seenEmpty = now};
  CallerLine.restoreFlags = -1;
  CallerLine.waitOver = false;
  CallerLine.wait = wait;
  CallerLine.since = now;
  CallerLine.filled = 0;
  if (CallerLine.socket) return;
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) == 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0)
    CallerLine.restoreFlags = flags;
}

void CloseLineOutput() {
  if (CallerLine.fd < 0) return;
  MakeRoom(Capacity);
  CallerLine.filled = 0;
  if (CallerLine.restoreFlags >= 0) fcntl(CallerLine.fd, F_SETFL, CallerLine.restoreFlags);
  CallerLine.fd = -1;
}

void DropLineOutput() { CallerLine.filled = 0; }

bool LineHasRoom(int count) {
  if (CallerLine.fd < 0 || Free() >= count) return true;
  if (CallerLine.waitOver) return false;
  CallerLine.waitOver = !MakeRoom(count);
  return !CallerLine.waitOver;
}

void StartLineHandshake() { CallerLine.waitOver = false; }

}  // namespace posix
