// The receive ring on its own: what it holds, what it drops, and the order across the wrap; the
// caller link's tests show that opening the line empties it.
#include "door/receive_ring.h"

#include <gtest/gtest.h>

namespace {

TEST(ReceiveRingTest, Holds2047BytesAndDropsTheNewest) {
  ByteRing ring;
  for (int i = 0; i < RingSize; i++) ring.Put(static_cast<uint8_t>(i % 251));
  uint8_t byte = 0;
  ASSERT_TRUE(ring.Take(byte));
  EXPECT_EQ(byte, 0);
  ring.Put(200);  // one more fits now
  ring.Put(201);  // and this one is dropped
  for (int i = 1; i < RingSize - 1; i++) {
    ASSERT_TRUE(ring.Take(byte));
    ASSERT_EQ(byte, i % 251) << i;
  }
  ASSERT_TRUE(ring.Take(byte));
  EXPECT_EQ(byte, 200);
  byte = 77;
  EXPECT_FALSE(ring.Take(byte));
  EXPECT_EQ(byte, 77);
  // The bytes come out in order across the wrap from slot 2047 to slot 0.
  for (int i = 0; i < 3000; i++) {
    ring.Put(static_cast<uint8_t>(i));
    ASSERT_TRUE(ring.Take(byte));
    ASSERT_EQ(byte, static_cast<uint8_t>(i));
  }
}

}  // namespace
