// The chunked byte and text searches against plain loops, at every place of a run that spans several
// chunks.
#include "base/byte_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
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

TEST(ByteScanTest, FindsTheFirstWholeTextBeforeTheEnd) {
  // Near misses (the text less its last byte) all over the run, the text itself at one place; each
  // search ends at every place, so that the text also runs past the end by every count of bytes.
  // Texts filled out with blanks, as a name is, are looked for by a byte before the blanks.
  for (const std::string text : {"Q", "QU", "QUQX", "QQQ", "QU  ", "Q   "}) {
    for (uint32_t at = 0; at <= RunLength; at++) {
      std::string run(RunLength, 'x');
      for (uint32_t i = 0; i + text.size() <= RunLength; i += 7)
        run.replace(i, text.size() - 1, text, 0, text.size() - 1);
      if (at + text.size() <= RunLength) run.replace(at, text.size(), text);
      const auto* bytes = reinterpret_cast<const uint8_t*>(run.data());
      const auto* wanted = reinterpret_cast<const uint8_t*>(text.data());
      auto length = static_cast<uint16_t>(text.size());
      for (uint32_t from = 0; from <= RunLength; from += 11) {
        // A later place would end later: the first from from is the only one that may fit.
        size_t first = run.find(text, from);
        for (uint32_t to = from; to <= RunLength; to++) {
          size_t plain = first != std::string::npos && first + text.size() <= to ? first : to;
          ASSERT_EQ(FindText(bytes, from, to, wanted, length), plain)
              << text << " at " << at << ", from " << from << " to " << to;
        }
      }
    }
  }
}

TEST(ByteScanTest, FindsTheTextOrTheFirstStopWhicheverComesFirst) {
  // The text and a stop byte ('z') each at every place, or absent; the text's last bytes may run past
  // the end, while a stop counts up to the very last byte.
  const std::string text = "QUX";
  const auto* wanted = reinterpret_cast<const uint8_t*>(text.data());
  auto stops = [](uint8_t b) { return b == 'z'; };
  for (uint32_t at = 0; at <= RunLength; at += 2) {
    for (uint32_t stop = 0; stop <= RunLength; stop += 3) {
      std::string run(RunLength, 'x');
      if (at + text.size() <= RunLength) run.replace(at, text.size(), text);
      if (stop < RunLength) run[stop] = 'z';
      const auto* bytes = reinterpret_cast<const uint8_t*>(run.data());
      for (uint32_t from = 0; from <= RunLength; from += 13)
        for (uint32_t to = from; to <= RunLength; to++) {
          size_t found = run.find(text, from);
          size_t plainText = found != std::string::npos && found + text.size() <= to ? found : to;
          size_t plainStop = run.find('z', from);
          size_t plain = std::min(plainText, plainStop < to ? plainStop : size_t{to});
          ASSERT_EQ(FindTextOrStop(bytes, from, to, wanted, uint16_t{3}, stops), plain)
              << "text at " << at << ", stop at " << stop << ", from " << from << " to " << to;
        }
    }
  }
}

}  // namespace
