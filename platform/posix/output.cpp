// Gathered output on Linux; see output.h.
#include "platform/posix/output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/pacing.h"

namespace posix {
namespace {

constexpr int Capacity = 4096;

// Standard output is all the door gathers for besides the line: a few slots are plenty.
struct Pending {
  int fd = -1;
  int filled = 0;
  uint8_t bytes[Capacity];
};
Pending Slots[4];

int Free(const Pending& slot) { return Capacity - slot.filled; }

void FlushBlocking(Pending& slot) {
  WriteAll(slot.fd, slot.bytes, slot.filled);
  slot.filled = 0;
}

// The slot of fd, else a free one, else the first once its bytes are out.
Pending& SlotFor(int fd) {
  Pending* chosen = nullptr;
  for (Pending& slot : Slots) {
    if (slot.fd == fd) return slot;
    if (chosen == nullptr || (chosen->filled > 0 && slot.filled == 0)) chosen = &slot;
  }
  FlushBlocking(*chosen);
  chosen->fd = fd;
  return *chosen;
}

// Written out whenever its buffer fills.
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
  if (!IsLineOutput(fd)) return Gather(SlotFor(fd), bytes, count);
  // Sent without room: not taken.
  if (count <= 0xFFFF) GatherForLine(bytes, static_cast<uint16_t>(count), true);
}

uint16_t PutWhatFits(int fd, const uint8_t* bytes, uint16_t count) {
  if (IsLineOutput(fd)) return GatherForLine(bytes, count, false);
  Gather(SlotFor(fd), bytes, count);
  return count;
}

void FlushOutput() {
  for (Pending& slot : Slots)
    if (slot.filled > 0 && !IsLineOutput(slot.fd)) FlushBlocking(slot);
  FlushLine();
}

void Pause(int ms) {
  FlushOutput();
  PaceLineFor(ms);
}

void FinishOutput() {
  for (Pending& slot : Slots)
    if (slot.filled > 0 && !IsLineOutput(slot.fd)) FlushBlocking(slot);
  FinishLine();
}

void WriteAll(int fd, const uint8_t* bytes, int count) {
  while (count > 0) {
    ssize_t put = write(fd, bytes, static_cast<size_t>(count));
    if (put < 0 && errno == EINTR) continue;
    // The descriptor may share its flags with the line's (a terminal on all three standard ones).
    if (put < 0 && errno == EAGAIN) {
      pollfd want = {fd, POLLOUT, 0};
      poll(&want, 1, -1);
      continue;
    }
    if (put <= 0) return;  // the far side has gone: the bytes count as sent and lost
    bytes += put;
    count -= static_cast<int>(put);
  }
}

}  // namespace posix
