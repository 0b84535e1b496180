// The DOS text-file rules over the platform's block I/O; see text_file.h.
#include "base/text_file.h"

#include "base/text_rules.h"

using namespace platform;
using namespace text_rules;

namespace {

// The highest byte that stops a line in either mode, so that the block search's first test, a
// comparison with it, follows the rules above.
constexpr uint8_t HighestStop = [] {
  uint8_t byte = 255;
  while (!StopsLine(LineEnds::CrOnly, byte) && !StopsLine(LineEnds::CrOrLf, byte)) byte--;
  return byte;
}();

constexpr BoundedText<2> LineEnd("\r\n");
// An appended line with the line end before it, its own, and the Ctrl-Z that holds back the old tail.
constexpr uint16_t AppendMost = 2 + LongestAppendedLine + 2 + 1;

void Reset(TextFile& file, FileHandle handle, bool writing, LineEnds lineEnds) {
  file.handle = handle;
  file.lineEnds = lineEnds;
  file.open = true;
  file.writing = writing;
  file.position = 0;
  file.filled = 0;
  file.written = 0;
  file.physicalEnd = false;
}

uint16_t OpenBy(uint16_t (*open)(const char*, FileHandle*), TextFile& file, const char* path, bool writing,
                LineEnds lineEnds = LineEnds::CrOnly) {
  FileHandle handle;
  if (uint16_t error = open(path, &handle)) return error;
  Reset(file, handle, writing, lineEnds);
  return ErrNone;
}

// Where the current line stops among the next bytes of the block, up to room + 1 of them: at its line
// end or a Ctrl-Z, or at the last of those bytes when it runs on. The search goes no further than a
// read can take, so that the pieces of a long line cost no more than the line.
ByteCount FindStop(const TextFile& file, uint16_t room) {
  auto stops = [&file](uint8_t byte) { return StopsLine(file.lineEnds, byte); };
  auto mayStop = [](uint8_t byte) { return byte <= HighestStop; };
  ByteCount end = file.filled - file.position > room ? file.position + room + 1 : file.filled;
  return ScanFor(file.buffer, file.position, end, stops, mayStop);
}

// The line end or Ctrl-Z at the position: a Ctrl-Z stays unread; a line end goes with the byte after
// it that belongs to it. The next block is read only for a line end that may take one.
uint16_t TakeLineEnd(TextFile& file) {
  uint8_t byte = file.buffer[file.position];
  if (EndsData(byte)) return ErrNone;
  file.position++;
  if (!TakesNextByte(byte)) return ErrNone;
  if (uint16_t error = Fill(file)) return error;
  if (file.position < file.filled && JoinsLineEnd(byte, file.buffer[file.position])) file.position++;
  return ErrNone;
}

// As many of count bytes as there is room for, from one buffer to another; how many.
ByteCount CopyWhatFits(uint8_t* to, ByteCount room, const uint8_t* from, ByteCount count) {
  if (count > room) count = room;
  for (ByteCount i = 0; i < count; i++) to[i] = from[i];
  return count;
}

// The bytes of the line up to the stop, as many as fit.
ByteCount TakeUpTo(TextFile& file, ByteCount stop, uint8_t* out, ByteCount room) {
  ByteCount count = CopyWhatFits(out, room, file.buffer + file.position, stop - file.position);
  file.position += count;
  return count;
}

uint16_t Flush(TextFile& file) {
  if (!file.writing || file.filled == 0) return ErrNone;
  ByteCount count = file.filled;
  file.filled = 0;
  file.written += count;
  return FileWrite(file.handle, file.buffer, count);
}

// The size of the file at path as a handle of its own finds it.
[[nodiscard]] uint16_t CheckSize(const char* path, FileOffset expected) {
  FileHandle fresh;
  if (uint16_t error = FileOpenRead(path, &fresh)) return error;
  FileOffset size = 0;
  uint16_t error = FileSize(fresh, &size);
  // A handle opened for reading alone only looks: its closing cannot change what it found.
  (void)FileClose(fresh);
  if (!error && size != expected) error = ErrDiskWrite;
  return error;
}

// Where the data ends, scanned from the start: the first Ctrl-Z, or the end of the file; and whether
// the data ends inside a line (no line end right before that place).
uint16_t FindDataEnd(TextFile& file, FileOffset size, FileOffset* end, bool* lineOpen) {
  uint8_t last = 0, beforeLast = 0;
  FileOffset at = 0;
  bool found = false;
  if (uint16_t error = FileSeek(file.handle, 0)) return error;
  while (at < size && !found) {
    FileOffset left = size - at;
    ByteCount got = 0;
    if (uint16_t error = FileRead(file.handle, file.buffer, left < TextBlockSize ? static_cast<ByteCount>(left) : TextBlockSize, &got))
      return error;
    if (got == 0) break;
    ByteCount data = FindDataStop(file.buffer, 0, got);
    if (data > 0) {
      beforeLast = data > 1 ? file.buffer[data - 2] : last;
      last = file.buffer[data - 1];
    }
    found = data < got;
    at += data;
  }
  file.position = file.filled = 0;
  *end = at;
  *lineOpen = at > 0 && !EndsLine(file.lineEnds, last) && !JoinsLineEnd(beforeLast, last);
  return ErrNone;
}

// The bytes from at on, as many as the append will overwrite, so that a failure can put them back.
uint16_t SaveOverwritten(TextFile& file, FileOffset at, FileOffset size, uint8_t* saved, uint16_t count, ByteCount* kept) {
  *kept = 0;
  if (at + count > size) count = static_cast<uint16_t>(size - at);
  if (count == 0) return ErrNone;
  if (uint16_t error = FileSeek(file.handle, at)) return error;
  return FileRead(file.handle, saved, count, kept);
}

// What the system still holds for the handle goes to the disk, where a fresh handle looks: a seek
// empties the host's buffer under an emulator (DOSBox writes through one), and the commit DOS's own
// buffers and the directory entry.
[[nodiscard]] uint16_t Commit(FileHandle handle, FileOffset end) {
  if (uint16_t error = FileSeek(handle, end)) return error;
  return FileSync(handle);
}

[[nodiscard]] uint16_t CutAt(FileHandle handle, FileOffset at) {
  if (uint16_t error = FileSeek(handle, at)) return error;
  return FileTruncate(handle);
}

}  // namespace

uint16_t TextFindDataEnd(TextFile& file, FileOffset* end, bool* lineOpen) {
  FileOffset size = 0;
  if (uint16_t error = FileSize(file.handle, &size)) return error;
  return FindDataEnd(file, size, end, lineOpen);
}

uint16_t TextCheckSize(const char* path, FileOffset expected) { return CheckSize(path, expected); }

uint16_t text_rules::Fill(TextFile& file) {
  if (file.position < file.filled || file.physicalEnd) return ErrNone;
  ByteCount got = 0;
  if (uint16_t error = FileRead(file.handle, file.buffer, TextBlockSize, &got)) return error;
  file.position = 0;
  file.filled = got;
  if (got == 0) file.physicalEnd = true;
  return ErrNone;
}

uint16_t TextOpenRead(TextFile& file, const char* path, LineEnds lineEnds) {
  return OpenBy(FileOpenRead, file, path, false, lineEnds);
}

uint16_t TextCreate(TextFile& file, const char* path) { return OpenBy(FileCreate, file, path, true); }

uint16_t TextCreateNew(TextFile& file, const char* path, LineEnds lineEnds) {
  return OpenBy(FileCreateNew, file, path, true, lineEnds);
}

uint16_t TextOpenReadWrite(TextFile& file, const char* path, LineEnds lineEnds) {
  return OpenBy(FileOpenReadWrite, file, path, false, lineEnds);
}

void TextAdopt(TextFile& file, FileHandle handle, LineEnds lineEnds) { Reset(file, handle, false, lineEnds); }

uint16_t TextClose(TextFile& file) {
  if (!file.open) return ErrInvalidHandle;
  uint16_t error = Flush(file);
  uint16_t closing = FileClose(file.handle);
  file.open = false;
  return error ? error : closing;
}

uint16_t TextCheckWritten(const TextFile& file, const char* path) { return CheckSize(path, file.written); }

uint16_t TextRewind(TextFile& file) {
  if (uint16_t error = FileSeek(file.handle, 0)) return error;
  Reset(file, file.handle, false, file.lineEnds);
  return ErrNone;
}

uint16_t TextAtEnd(TextFile& file, bool* atEnd) {
  if (uint16_t error = Fill(file)) return error;
  *atEnd = file.position == file.filled || EndsData(file.buffer[file.position]);
  return ErrNone;
}

uint16_t TextReadPiece(TextFile& file, uint8_t* out, uint16_t cap, uint16_t* length, bool* lineEnded) {
  uint16_t taken = 0;
  bool ended = true;
  uint16_t error;
  for (;;) {
    error = Fill(file);
    if (error || file.position == file.filled) break;
    ByteCount stop = FindStop(file, cap - taken);
    taken = static_cast<uint16_t>(taken + TakeUpTo(file, stop, out + taken, cap - taken));
    ended = file.position == stop;
    if (!ended) break;
    if (stop < file.filled) {
      error = TakeLineEnd(file);
      break;
    }
  }
  if (error) return error;
  *length = taken;
  *lineEnded = ended;
  return ErrNone;
}

uint16_t TextReadLine(TextFile& file, uint8_t* out, uint16_t cap, uint16_t* length) {
  bool lineEnded = false;
  uint16_t taken = 0;
  uint16_t error = TextReadPiece(file, out, cap, &taken, &lineEnded);
  uint8_t rest[64];
  uint16_t skipped;
  while (!error && !lineEnded) error = TextReadPiece(file, rest, sizeof rest, &skipped, &lineEnded);
  if (!error) *length = taken;
  return error;
}

uint16_t TextWrite(TextFile& file, const uint8_t* bytes, ByteCount count) {
  while (count > 0) {
    if (file.filled == TextBlockSize)
      if (uint16_t error = Flush(file)) return error;
    ByteCount part = CopyWhatFits(file.buffer + file.filled, TextBlockSize - file.filled, bytes, count);
    file.filled += part;
    bytes += part;
    count -= part;
  }
  return ErrNone;
}

uint16_t TextWriteLine(TextFile& file, const uint8_t* bytes, uint16_t count) {
  if (uint16_t error = TextWrite(file, bytes, count)) return error;
  return TextWrite(file, LineEnd.chars, LineEnd.Length());
}

uint16_t TextAppendLine(TextFile& file, const BoundedText<LongestAppendedLine>& line, const char* path) {
  FileOffset size = 0, at = 0;
  bool lineOpen = false;
  if (uint16_t error = FileSize(file.handle, &size)) return error;
  if (uint16_t error = FindDataEnd(file, size, &at, &lineOpen)) return error;
  BoundedText<AppendMost> bytes;
  if (lineOpen) bytes.AppendText(LineEnd);
  bytes.AppendText(line);
  bytes.AppendText(LineEnd);
  // Until the cut after the write, the old tail stays behind a Ctrl-Z: a program that dies between
  // the two leaves nothing of it readable.
  bool tail = at < size;
  if (tail) bytes.Append(CtrlZ);
  BoundedText<AppendMost> saved;
  ByteCount kept = 0;
  if (uint16_t error = SaveOverwritten(file, at, size, saved.chars, bytes.Length(), &kept)) return error;
  uint16_t error = FileSeek(file.handle, at);
  if (!error) error = FileWrite(file.handle, bytes.chars, bytes.Length());
  FileOffset end = at + bytes.Length();
  if (!error) error = Commit(file.handle, end);
  // Before the cut, which can give a file its length without the bytes that were to fill it.
  if (!error) error = CheckSize(path, end > size ? end : size);
  // The line is in, and the Ctrl-Z written after it already hides the old tail, which the cut takes
  // off the disk: a seek that fails has changed nothing, and the line stays. A cut that fails may have
  // cut the file anywhere, and the file is put back.
  if (!error && tail && FileSeek(file.handle, end - 1) == ErrNone) error = FileTruncate(file.handle);
  if (!error) return ErrNone;
  // The put-back is all that is left to try: the caller hears of the first failure, not of these.
  if (kept > 0 && FileSeek(file.handle, at) == ErrNone) (void)FileWrite(file.handle, saved.chars, kept);
  (void)CutAt(file.handle, size);
  return error;
}

uint16_t TextWriteAtDataEnd(TextFile& file, FileHandle handle, FileOffset* end, bool* lineOpen) {
  FileOffset size = 0, at = 0;
  bool open = false;
  Reset(file, handle, true, file.lineEnds);
  if (uint16_t error = FileSize(handle, &size)) return error;
  if (uint16_t error = FindDataEnd(file, size, &at, &open)) return error;
  if (uint16_t error = CutAt(handle, at)) return error;
  file.written = *end = at;
  *lineOpen = open;
  return ErrNone;
}

uint16_t TextCutBack(TextFile& file, FileOffset at) {
  file.filled = 0;
  return CutAt(file.handle, at);
}

uint16_t TextSync(TextFile& file) {
  if (uint16_t error = Flush(file)) return error;
  return Commit(file.handle, file.written);
}
