// Gathered output on Linux; see output.h.
#include "platform/posix/output.h"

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

// The line and standard output are all the door writes on: a few slots are plenty.
struct Pending {
  int fd = -1;
  int filled = 0;
  uint8_t bytes[Capacity];
};
Pending Slots[4];

struct Line {
  int fd = -1;
  bool socket = false;
  bool pieces = false;    // a Unix socket: see SocketPiece
  Pace pace;
  int restoreFlags = -1;  // the descriptor's flags before the open made it non-blocking
  bool waitOver = false;  // the current byte's handshake has had its wait
  LineWait wait = LineWait::PerByte;
  timespec since = {};    // what the wait for room counts from: the far side last took a byte
};
Line CallerLine;

bool IsLine(const Pending& slot) { return slot.fd >= 0 && slot.fd == CallerLine.fd; }
int Free(const Pending& slot) { return Capacity - slot.filled; }

Pending* Find(int fd) {
  for (Pending& slot : Slots)
    if (slot.fd == fd) return &slot;
  return nullptr;
}

Pending* LineSlot() { return CallerLine.fd >= 0 ? Find(CallerLine.fd) : nullptr; }

void FlushBlocking(Pending& slot) {
  WriteAll(slot.fd, slot.bytes, slot.filled);
  slot.filled = 0;
}

// A free slot, else the first that is not the line's once its bytes are out: the line's bytes wait
// for its far side and never for another descriptor.
Pending& SlotFor(int fd) {
  if (Pending* slot = Find(fd)) return *slot;
  Pending* chosen = nullptr;
  for (Pending& slot : Slots)
    if (!IsLine(slot) && (chosen == nullptr || (chosen->filled > 0 && slot.filled == 0))) chosen = &slot;
  FlushBlocking(*chosen);
  chosen->fd = fd;
  return *chosen;
}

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
bool WriteLine(Pending& slot) {
  int gone = 0;
  size_t most = CallerLine.pieces && !WholeWriteFits(CallerLine.pace, slot.fd, static_cast<size_t>(slot.filled))
                    ? SocketPiece
                    : Capacity;
  while (gone < slot.filled) {
    size_t count = static_cast<size_t>(slot.filled - gone);
    if (count > most) count = most;
    ssize_t put = CallerLine.socket ? send(slot.fd, slot.bytes + gone, count, MSG_DONTWAIT | MSG_NOSIGNAL)
                                    : write(slot.fd, slot.bytes + gone, count);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    gone = put < 0 ? slot.filled : gone + static_cast<int>(put);
    if (put >= 0 && static_cast<size_t>(put) < count) break;
  }
  std::memmove(slot.bytes, slot.bytes + gone, static_cast<size_t>(slot.filled - gone));
  slot.filled -= gone;
  CallerLine.pace.sentSince += gone;
  if (gone > 0) CallerLine.since = Now();
  return gone > 0;
}

// Writes the line until want bytes of its buffer are free, or its wait is over (see LineWait).
bool MakeRoom(Pending& slot, int want) {
  bool perByte = CallerLine.wait == LineWait::PerByte;
  if (perByte) CallerLine.since = Now();
  for (;;) {
    WriteLine(slot);
    if (Free(slot) >= want) return true;
    int left = MsUntil(After(CallerLine.since, perByte ? LineWaitMs : StallMs));
    if (left == 0) return false;
    WaitWritable(slot.fd, left < RetryMs ? left : RetryMs);
    EndIfStopped();
  }
}

// Any descriptor but the line's is written out whenever its buffer fills.
void Gather(Pending& slot, const uint8_t* bytes, int count) {
  while (count > 0) {
    if (Free(slot) == 0) FlushBlocking(slot);
    int part = count < Free(slot) ? count : Free(slot);
    std::memcpy(slot.bytes + slot.filled, bytes, static_cast<size_t>(part));
    slot.filled += part;
    bytes += part;
    count -= part;
  }
}

}  // namespace

void Put(int fd, const uint8_t* bytes, int count) {
  Pending& slot = SlotFor(fd);
  if (IsLine(slot) && Free(slot) < count) return;  // sent without room: not taken
  Gather(slot, bytes, count);
}

uint16_t PutWhatFits(int fd, const uint8_t* bytes, uint16_t count) {
  Pending& slot = SlotFor(fd);
  uint16_t taken = IsLine(slot) && Free(slot) < count ? static_cast<uint16_t>(Free(slot)) : count;
  Gather(slot, bytes, taken);
  return taken;
}

void FlushOutput() {
  for (Pending& slot : Slots) {
    if (slot.filled == 0) continue;
    if (IsLine(slot)) WriteLine(slot);
    else FlushBlocking(slot);
  }
}

void Pause(int ms, int wake) {
  FlushOutput();
  timespec until = After(Now(), ms);
  Pending* line = LineSlot();
  while (line && line->filled > 0 && WaitWritable(line->fd, MsUntil(until), wake) && WriteLine(*line)) {
  }
  pollfd bell = {wake, POLLIN, 0};
  for (int left = MsUntil(until); left > 0 && poll(&bell, 1, left) <= 0; left = MsUntil(until)) {
  }
}

void FinishOutput() {
  for (Pending& slot : Slots) {
    if (slot.filled == 0) continue;
    if (IsLine(slot)) MakeRoom(slot, Capacity);
    else FlushBlocking(slot);
  }
}

void WriteAll(int fd, const uint8_t* bytes, int count) {
  while (count > 0) {
    ssize_t put = write(fd, bytes, static_cast<size_t>(count));
    if (put < 0 && errno == EINTR) continue;
    // The descriptor may share its flags with the line's (a terminal on all three standard ones).
    if (put < 0 && errno == EAGAIN) {
      WaitWritable(fd, -1);
      continue;
    }
    if (put <= 0) return;  // the far side has gone: the bytes count as sent and lost
    bytes += put;
    count -= static_cast<int>(put);
  }
}

void OpenLineOutput(int fd, LineWait wait) {
  Pending& slot = SlotFor(fd);
  FlushBlocking(slot);
  struct stat status;
  bool socket = fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
  int domain = -1;
  socklen_t size = sizeof domain;
  bool unixSocket = socket && getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) == 0 && domain == AF_UNIX;
  timespec now = Now();
  CallerLine =
      Line{.fd = fd, .socket = socket, .pieces = unixSocket, .pace = {.seenEmpty = now}, .wait = wait, .since = now};
  if (CallerLine.socket) return;
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) == 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0)
    CallerLine.restoreFlags = flags;
}

void CloseLineOutput() {
  Pending* slot = LineSlot();
  if (slot == nullptr) return;
  MakeRoom(*slot, Capacity);
  slot->filled = 0;
  if (CallerLine.restoreFlags >= 0) fcntl(CallerLine.fd, F_SETFL, CallerLine.restoreFlags);
  CallerLine = Line();
}

void DropLineOutput() {
  if (Pending* slot = LineSlot()) slot->filled = 0;
}

bool LineHasRoom(int count) {
  Pending* slot = LineSlot();
  if (slot == nullptr || Free(*slot) >= count) return true;
  if (CallerLine.waitOver) return false;
  CallerLine.waitOver = !MakeRoom(*slot, count);
  return !CallerLine.waitOver;
}

void StartLineHandshake() { CallerLine.waitOver = false; }

}  // namespace posix
