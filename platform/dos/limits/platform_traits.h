// What the core is compiled to expect of DOS: the block that text files are read and written in (a
// sector, as memory is tight), a file read or write counting in 16 bits and a file's offsets in 32,
// as far as FAT goes; how the byte searches go; how the drop files of boards here are written; and
// how the line takes what it is handed. The DOS build names this folder.
#pragma once
#include <cstdint>

namespace platform {

using ByteCount = uint16_t;
inline constexpr ByteCount FileBlockSize = 512;
using FileOffset = uint32_t;
// The byte searches of the file data go a byte at a time (base/byte_scan.h): the code stays small.
inline constexpr uint16_t ScanChunk = 1;
// DOS boards write their drop files in the DOS form: only a CR ends a line, and the door spends no
// bytes on telling a local call that a file's form made.
inline constexpr bool DropFileLinesEndAtLf = false;
inline constexpr bool TellsDropFileForm = false;
// No configuration file: a DOS board's door entry has room for the switches.
inline constexpr bool ReadsConfiguration = false;
// No DOOR32.SYS is read: its handles are those of systems the door does not run on.
inline constexpr bool ReadsDoor32 = false;
// The door spends no bytes on telling where a call made a PHONE.LST it found nowhere.
inline constexpr bool TellsNewDirectory = false;
// The UART takes a byte at a time, whatever it is handed: a listing row goes field by field, in the
// least code.
inline constexpr bool LineTakesRuns = false;

// A record of PHONE.DEL gets no number in its header: the door spends no bytes on reading the file for
// the last number. Its number is the one before it plus one, as every reader counts.
inline constexpr bool NumbersDeletedRecords = false;

// No change log: --log is not taken here, and the door spends no bytes on the call's record.
inline constexpr bool KeepsChangeLog = false;

// The shared folder is not on a network file system: DOS nodes take no lock there, and the door spends
// no bytes on stale handles or a file system that stops answering.
inline constexpr bool NetworkFolders = false;

}  // namespace platform
