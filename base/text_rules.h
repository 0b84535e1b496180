// The DOS text-file rules of text_file.h, each stated here once, for the two files that read by them:
// the file interface (text_file.cpp) and the block searches over its lines (text_search.cpp). Every
// reading of a line end or of the data's end goes through these; nothing outside base/ includes them.
#pragma once
#include <cstdint>

#include "base/byte_scan.h"
#include "base/text_file.h"

namespace text_rules {

inline constexpr uint8_t CR = 13;
inline constexpr uint8_t LF = 10;

constexpr bool EndsData(uint8_t byte) { return byte == CtrlZ; }

constexpr bool EndsLine(LineEnds lineEnds, uint8_t byte) {
  return byte == CR || (byte == LF && lineEnds == LineEnds::CrOrLf);
}

// One LF right after a CR belongs to the CR's line end, in either mode; no other line end takes a byte.
constexpr bool TakesNextByte(uint8_t end) { return end == CR; }
constexpr bool JoinsLineEnd(uint8_t end, uint8_t next) { return TakesNextByte(end) && next == LF; }

constexpr bool StopsLine(LineEnds lineEnds, uint8_t byte) { return EndsData(byte) || EndsLine(lineEnds, byte); }

// The first byte in [from, to) that ends the data, or to.
inline platform::ByteCount FindDataStop(const uint8_t* bytes, platform::ByteCount from, platform::ByteCount to) {
  return ScanFor(bytes, from, to, EndsData, EndsData);
}

// Makes sure a byte is buffered at the position, unless the file has physically ended.
[[nodiscard]] uint16_t Fill(TextFile& file);

}  // namespace text_rules
