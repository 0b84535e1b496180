// What the core is compiled to expect of Linux: the block that text files are read and written in,
// and the count of a file read or write, wide enough for it; a file's sizes and offsets, which run
// past 4 GiB; how the byte searches go; how the text of tools here is written; and how the line
// takes what it is handed. The Linux build names this folder (posix_limits).
#pragma once
#include <cstdint>

namespace platform {

using ByteCount = uint32_t;
// 512 KiB: a pass over a large directory costs a system call or two a block. Measured over files of
// 1,000,000 and 10,000,000 entries, the delete took 0.95x the CPU of 64 KiB blocks and the listings
// 0.93x to 0.98x; 1 MiB took no less, for twice the memory (a delete holds two blocks).
inline constexpr ByteCount FileBlockSize = 512 * 1024;
using FileOffset = uint64_t;
// The byte searches of the file data pass over chunks of this many bytes at a time (base/byte_scan.h).
inline constexpr uint16_t ScanChunk = 64;
// Boards here write their drop files as Linux tools write text, lines ended by a bare LF as often as
// by CR LF: a drop file's lines end as PHONE.LST's do, at a CR, an LF or both.
inline constexpr bool DropFileLinesEndAtLf = true;
// Tools here may add a line end of their own: when that makes a local call of a DOOR.SYS, the door
// says so on standard error.
inline constexpr bool TellsDropFileForm = true;
// A configuration file gives the shared directory and the log where a door entry must be short.
inline constexpr bool ReadsConfiguration = true;
// A DOOR32.SYS is read: its line is a descriptor the board leaves open.
inline constexpr bool ReadsDoor32 = true;
// Nodes set up on their own each make a PHONE.LST of their own: the door says where it made one.
inline constexpr bool TellsNewDirectory = true;
// The line gathers what it is handed and takes runs at once: a listing row goes to it as one text.
inline constexpr bool LineTakesRuns = true;

// A record of PHONE.DEL gets its number in its header, read from the file as the last one plus one.
inline constexpr bool NumbersDeletedRecords = true;

// With --log the door writes the call's record: its start, each add and delete, and its end.
inline constexpr bool KeepsChangeLog = true;

// The shared folder may lie on a network file system, with what that brings: a handle that goes
// stale once another machine has replaced its file (a change under the lock then starts again), and
// a file system that stops answering (never taken for a missing file).
inline constexpr bool NetworkFolders = true;

}  // namespace platform
