// A file block of 64 bytes for the text-file fuzz target, found before the Linux one on its include
// path: an input of a few hundred bytes already crosses several block borders, and the byte search
// passes over chunks of 8.
#pragma once
#include <cstdint>

namespace platform {

using ByteCount = uint16_t;
inline constexpr ByteCount FileBlockSize = 64;
inline constexpr uint16_t ScanChunk = 8;

}  // namespace platform
