// The DOS text-file rules, once for every file the door reads or writes: CR ends a line and one LF
// after it belongs to it; a Ctrl-Z or the end of the file ends the data; bounded line reads skip the
// rest of the line; creating empties; an appended line goes where the data ends, at the first Ctrl-Z.
// A file that other tools on the system may write can be read with a bare LF as a line end too.
// Reads and writes go through a block buffer of the platform's size. Every call returns a DOS error
// number, 0 for success, which is never dropped unread. After a failed call, whatever it hands back
// (a length, a flag, the length of a line) is as it was before the call; only the bytes of a buffer
// or of a line's text that it was filling may have changed.
#pragma once
#include <cstdint>

#include "base/bounded_text.h"
#include "platform/platform.h"

inline constexpr uint8_t CtrlZ = 26;
inline constexpr platform::ByteCount TextBlockSize = platform::FileBlockSize;
// The longest line TextAppendLine takes: its one write is composed in a buffer of a fixed size.
inline constexpr uint16_t LongestAppendedLine = 79;

// What ends a line when reading. CrOnly: a CR, with one LF after it belonging to it; a bare LF is an
// ordinary byte. CrOrLf: a CR, a CR LF or a bare LF each end one line.
enum class LineEnds : uint8_t { CrOnly, CrOrLf };

struct TextFile {
  platform::FileHandle handle = 0;  // only while open; all zero, so that a file costs no bytes of the .COM
  bool open = false;
  bool writing = false;
  platform::ByteCount position = 0;  // next byte of buffer to read
  platform::ByteCount filled = 0;    // bytes in buffer (read data, or pending writes)
  platform::FileOffset written = 0;  // bytes given to the system since the opening
  bool physicalEnd = false;
  LineEnds lineEnds = LineEnds::CrOnly;
  uint8_t buffer[TextBlockSize] = {};
};

[[nodiscard]] uint16_t TextOpenRead(TextFile& file, const char* path, LineEnds lineEnds = LineEnds::CrOnly);
[[nodiscard]] uint16_t TextCreate(TextFile& file, const char* path);
// A new file where nothing was under its name (see FileCreateNew).
[[nodiscard]] uint16_t TextCreateNew(TextFile& file, const char* path, LineEnds lineEnds = LineEnds::CrOnly);
// Opens an existing file for reading and writing (for TextAppendLine); nothing in it changes yet.
[[nodiscard]] uint16_t TextOpenReadWrite(TextFile& file, const char* path, LineEnds lineEnds = LineEnds::CrOnly);
// A file that the platform has just opened for reading and writing, read from its start.
void TextAdopt(TextFile& file, platform::FileHandle handle, LineEnds lineEnds);
[[nodiscard]] uint16_t TextClose(TextFile& file);
// Once a file written from its start is closed: ErrDiskWrite unless the file at path, opened again,
// holds every byte written. A system may take a write that never reaches the disk (an emulator over
// a full host disk), and the handle that wrote then reports it as done.
[[nodiscard]] uint16_t TextCheckWritten(const TextFile& file, const char* path);
// Reading starts again at the first byte of a file opened for reading.
[[nodiscard]] uint16_t TextRewind(TextFile& file);

// True at a Ctrl-Z or at the end of the file.
[[nodiscard]] uint16_t TextAtEnd(TextFile& file, bool* atEnd);
// Reads up to cap bytes of the current line. When the line ends within them (its line end, Ctrl-Z or
// the end of the data), *lineEnded is set and the line end is taken; a Ctrl-Z stays unread.
[[nodiscard]] uint16_t TextReadPiece(TextFile& file, uint8_t* out, uint16_t cap, uint16_t* length, bool* lineEnded);
// Reads a line into at most cap bytes and skips the rest of it.
[[nodiscard]] uint16_t TextReadLine(TextFile& file, uint8_t* out, uint16_t cap, uint16_t* length);

template <uint16_t N>
[[nodiscard]] uint16_t TextReadLine(TextFile& file, BoundedText<N>& line) {
  uint16_t length = line.length;  // as it was, should the read fail
  uint16_t error = TextReadLine(file, line.chars, N, &length);
  line.length = static_cast<uint8_t>(length);
  return error;
}

[[nodiscard]] uint16_t TextWrite(TextFile& file, const uint8_t* bytes, platform::ByteCount count);
// The bytes, then CR LF.
[[nodiscard]] uint16_t TextWriteLine(TextFile& file, const uint8_t* bytes, uint16_t count);

template <uint16_t N>
[[nodiscard]] uint16_t TextWriteLine(TextFile& file, const BoundedText<N>& line) {
  return TextWriteLine(file, line.chars, line.length);
}

// Adds the line and CR LF where every reader sees it: at the first Ctrl-Z of the file (which goes, with
// whatever follows it), or at its end; CR LF comes first when the data there ends inside a line. The
// place is found in the file as it is now, so a caller sharing the file holds its lock. The line goes
// in one write, and the file at path, opened again, must then have the size that write gave it; a
// failure up to there puts the file back as it was, its length and every byte. After it the line is
// in: only the cut of an old tail, already hidden behind a Ctrl-Z, is left, and a seek that fails
// there is no failure (a cut that fails is, and the file is put back).
[[nodiscard]] uint16_t TextAppendLine(TextFile& file, const BoundedText<LongestAppendedLine>& line, const char* path);

// The file of handle, which the platform opened for reading and writing, is from now on written where
// its data ends (see TextAppendLine), at *end: after cutting whatever lies from its first Ctrl-Z on.
// *lineOpen when the data there ends inside a line. TextCheckWritten then counts the bytes before it.
[[nodiscard]] uint16_t TextWriteAtDataEnd(TextFile& file, platform::FileHandle handle, platform::FileOffset* end,
                                          bool* lineOpen);

// Cuts a file being written at at, whatever its buffer holds: a change taken back.
[[nodiscard]] uint16_t TextCutBack(TextFile& file, platform::FileOffset at);

// For a caller that appends a run of lines of its own (the sysop's import) the way TextAppendLine
// does: where the data of the file ends (its first Ctrl-Z, or its end), and whether it ends inside a
// line; and the size of the file at path as a handle of its own finds it, ErrDiskWrite when it is
// not expected.
[[nodiscard]] uint16_t TextFindDataEnd(TextFile& file, platform::FileOffset* end, bool* lineOpen);
[[nodiscard]] uint16_t TextCheckSize(const char* path, platform::FileOffset expected);

// Writes out the buffer and puts the file's data on the disk, where a fresh handle finds all of it
// (see TextCheckWritten) even while this one stays open.
[[nodiscard]] uint16_t TextSync(TextFile& file);
