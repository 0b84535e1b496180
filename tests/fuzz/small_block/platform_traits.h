// A file block of 64 bytes for the text-file fuzz target: an input of a few hundred bytes already
// crosses several block borders, and the byte search passes over chunks of 8. This folder is the only
// one of platform_traits.h and path_limit.h on the target's include path (tests/fuzz/CMakeLists.txt).
#pragma once
#include <cstdint>

namespace platform {

using ByteCount = uint16_t;
inline constexpr ByteCount FileBlockSize = 64;
using FileOffset = uint32_t;
inline constexpr uint16_t ScanChunk = 8;
inline constexpr bool DropFileLinesEndAtLf = true;
inline constexpr bool TellsDropFileForm = true;
inline constexpr bool ReadsDoor32 = true;
inline constexpr bool ReadsConfiguration = false;
inline constexpr bool TellsNewDirectory = false;
inline constexpr bool NetworkFolders = true;
// A Linux build: its line takes runs at once, it numbers PHONE.DEL's records and keeps a change log.
inline constexpr bool LineTakesRuns = true;
inline constexpr bool NumbersDeletedRecords = true;
inline constexpr bool KeepsChangeLog = true;

}  // namespace platform
