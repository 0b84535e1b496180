// The receive ring: the bytes from the caller between the receive interrupt, which puts them in, and
// the door, which takes them out. One producer and one consumer, without locks: only Put writes
// RingHead and the slots, only Take writes RingTail, and each index is one 16-bit word.
#pragma once
#include <atomic>
#include <cstdint>

inline constexpr int16_t RingSize = 2048;

struct ByteRing {
  uint8_t ReceiveRing[RingSize] = {};
  std::atomic<int16_t> RingHead{0};  // the slot the next byte goes to
  std::atomic<int16_t> RingTail{0};  // the slot the next byte is taken from

  // Only while neither side runs: the ring is left empty.
  void Clear() {
    RingHead.store(0);
    RingTail.store(0);
  }

  // The byte is stored before RingHead moves past it, so Take never finds a slot not yet written. A
  // full ring (one slot always stays free: 2047 bytes) drops the new byte.
  void Put(uint8_t byte) {
    int16_t head = RingHead.load(std::memory_order_relaxed);
    ReceiveRing[head] = byte;
    int16_t next = NextSlot(head);
    if (next != RingTail.load(std::memory_order_acquire)) RingHead.store(next, std::memory_order_release);
  }

  // The oldest byte, when there is one; false leaves byte as it was.
  bool Take(uint8_t& byte) {
    int16_t tail = RingTail.load(std::memory_order_relaxed);
    if (RingHead.load(std::memory_order_acquire) == tail) return false;
    byte = ReceiveRing[tail];
    RingTail.store(NextSlot(tail), std::memory_order_release);
    return true;
  }

 private:
  static int16_t NextSlot(int16_t slot) { return slot + 1 > RingSize - 1 ? 0 : slot + 1; }
};
