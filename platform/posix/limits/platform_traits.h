// What the core is compiled to expect of Linux: the block that text files are read and written in,
// 64 KB as the page cache likes it, and the count of a file read or write, wide enough for it; a
// file's sizes and offsets, which run past 4 GiB; how the byte searches go; how the text of tools
// here is written; and how the line takes what it is handed. The Linux build names this folder
// (posix_limits).
#pragma once
#include <cstdint>

namespace platform {

using ByteCount = uint32_t;
inline constexpr ByteCount FileBlockSize = 64 * 1024;
using FileOffset = uint64_t;
// The byte searches of the file data pass over chunks of this many bytes at a time (base/byte_scan.h).
inline constexpr uint16_t ScanChunk = 64;
// Text here is often written by tools that end lines in a bare LF, or add a line end of their own:
// when that form makes a local call of a DOOR.SYS, the door says so on standard error.
inline constexpr bool TellsDropFileForm = true;
// A DOOR32.SYS is read: its line is a descriptor the board leaves open.
// The drop file's names of the caller are kept for the sysop's records.
inline constexpr bool KeepsCallerNames = true;
inline constexpr bool ReadsDoor32 = true;
// The line gathers what it is handed and takes runs at once: a listing row goes to it as one text.
inline constexpr bool LineTakesRuns = true;

}  // namespace platform
