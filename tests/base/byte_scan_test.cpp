// The chunked byte search against a plain loop, at every place of a run that spans several chunks.
#include "base/byte_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t RunLength = 3 * platform::ScanChunk + 7;

uint32_t PlainFind(const std::vector<uint8_t>& bytes, uint32_t from, uint32_t to, uint8_t byte) {
  while (from < to && bytes[from] != byte) from++;
  return from;
}

TEST(ByteScanTest, FindsTheFirstByteFromAnyStartToAnyEnd) {
  // The wanted byte at one place, or at two; a near miss (a byte one below it) elsewhere.
  for (uint32_t at = 0; at <= RunLength; at++) {
    for (uint32_t second : {at, at + platform::ScanChunk, at + 1}) {
      std::vector<uint8_t> bytes(RunLength, 'x');
      for (uint32_t i = 0; i < RunLength; i += 5) bytes[i] = 'w';
      if (at < RunLength) bytes[at] = 'y';
      if (second < RunLength) bytes[second] = 'y';
      for (uint32_t from = 0; from <= RunLength; from += 3)
        for (uint32_t to = from; to <= RunLength; to++)
          ASSERT_EQ(FindByte(bytes.data(), from, to, uint8_t{'y'}), PlainFind(bytes, from, to, 'y'))
              << "at " << at << ", from " << from << " to " << to;
    }
  }
}

}  // namespace
