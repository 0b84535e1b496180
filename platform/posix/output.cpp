// Gathered output on Linux; see output.h.
#include "platform/posix/output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/posix/pacing.h"
#include "platform/posix/sink.h"

namespace posix {
namespace {

constexpr int Capacity = 4096;

// Standard output is all the door gathers for besides the line: a few slots are plenty. Each is a
// sink (sink.h): what it does not take stays gathered, and what finds the buffer full while it takes
// nothing is dropped and counted.
struct Pending {
  Sink sink;
  unsigned long dropped = 0;
  int filled = 0;
  uint8_t bytes[Capacity];
};
Pending Slots[4];

int Free(const Pending& slot) { return Capacity - slot.filled; }

// What the sink takes at once leaves the buffer.
void Drain(Pending& slot) {
  int gone = static_cast<int>(WriteWhatFits(slot.sink, slot.bytes, static_cast<size_t>(slot.filled)));
  std::memmove(slot.bytes, slot.bytes + gone, static_cast<size_t>(slot.filled - gone));
  slot.filled -= gone;
}

// The slot of fd, else a free one, else the first once it has had its chance to write.
Pending& SlotFor(int fd) {
  Pending* chosen = nullptr;
  for (Pending& slot : Slots) {
    if (slot.sink.fd == fd) return slot;
    if (chosen == nullptr || (chosen->filled > 0 && slot.filled == 0)) chosen = &slot;
  }
  Drain(*chosen);
  chosen->sink = {.fd = fd};
  chosen->dropped = 0;
  chosen->filled = 0;
  return *chosen;
}

void Append(Pending& slot, const uint8_t* bytes, int count) {
  std::memcpy(slot.bytes + slot.filled, bytes, static_cast<size_t>(count));
  slot.filled += count;
}

// Once the sink takes again, the place of the bytes it lost says how many they were.
bool NoteDropped(Pending& slot) {
  char note[80];
  int length = std::snprintf(note, sizeof note, "\r\n[phonedoor: %lu bytes not shown here]\r\n", slot.dropped);
  if (length > Free(slot)) return false;
  Append(slot, reinterpret_cast<const uint8_t*>(note), length);
  slot.dropped = 0;
  return true;
}

void Gather(Pending& slot, const uint8_t* bytes, int count) {
  while (count > 0) {
    if (Free(slot) == 0) Drain(slot);
    if (Free(slot) == 0 || (slot.dropped > 0 && !NoteDropped(slot))) {
      slot.dropped += static_cast<unsigned long>(count);
      return;
    }
    int part = count < Free(slot) ? count : Free(slot);
    Append(slot, bytes, part);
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
    if (slot.filled > 0 && !IsLineOutput(slot.sink.fd)) Drain(slot);
  FlushLine();
}

void Pause(int ms, int wake) {
  FlushOutput();
  PaceLineFor(ms, wake);
}

// What a sink does not take at the end is lost with the program.
void FinishOutput() {
  FlushOutput();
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
