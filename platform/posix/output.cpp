// Gathered output on Linux; see output.h.
#include "platform/posix/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace posix {
namespace {

// The line and standard output are all the door writes on: a few slots are plenty.
struct Pending {
  int fd = -1;
  int filled = 0;
  uint8_t bytes[2048];
};
Pending Slots[4];

void Flush(Pending& slot) {
  WriteAll(slot.fd, slot.bytes, slot.filled);
  slot.filled = 0;
}

Pending& SlotFor(int fd) {
  for (Pending& slot : Slots)
    if (slot.fd == fd) return slot;
  for (Pending& slot : Slots)
    if (slot.filled == 0) {
      slot.fd = fd;
      return slot;
    }
  Flush(Slots[0]);
  Slots[0].fd = fd;
  return Slots[0];
}

}  // namespace

void Put(int fd, const uint8_t* bytes, int count) {
  Pending& slot = SlotFor(fd);
  for (int i = 0; i < count; i++) {
    if (slot.filled == static_cast<int>(sizeof slot.bytes)) Flush(slot);
    slot.bytes[slot.filled++] = bytes[i];
  }
}

void FlushOutput() {
  for (Pending& slot : Slots)
    if (slot.filled > 0) Flush(slot);
}

void WriteAll(int fd, const uint8_t* bytes, int count) {
  while (count > 0) {
    ssize_t put = write(fd, bytes, static_cast<size_t>(count));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // the far side has gone: the bytes count as sent and lost
    bytes += put;
    count -= static_cast<int>(put);
  }
}

}  // namespace posix
