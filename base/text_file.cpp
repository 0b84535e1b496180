// The DOS text-file rules over the platform's block I/O; see text_file.h.
#include "base/text_file.h"

using namespace platform;

namespace {

constexpr uint8_t CR = 13;
constexpr uint8_t LF = 10;
constexpr uint16_t AppendScan = 128;
// Bytes read before the scanned ones, so that a Ctrl-Z first in the scan still shows how the data
// before it ends: a CR LF takes two.
constexpr uint16_t LookBack = 2;

void Reset(TextFile& file, FileHandle handle, bool writing, LineEnds lineEnds = LineEnds::CrOnly) {
  file.handle = handle;
  file.lineEnds = lineEnds;
  file.open = true;
  file.writing = writing;
  file.position = 0;
  file.filled = 0;
  file.physicalEnd = false;
}

// Makes sure a byte is buffered, unless the file has physically ended.
uint16_t Fill(TextFile& file) {
  if (file.position < file.filled || file.physicalEnd) return ErrNone;
  uint16_t got = 0;
  if (uint16_t error = FileRead(file.handle, file.buffer, TextBlockSize, &got)) return error;
  file.position = 0;
  file.filled = got;
  if (got == 0) file.physicalEnd = true;
  return ErrNone;
}

// The next byte of data, or -1 at a Ctrl-Z or the end; nothing is taken.
uint16_t Peek(TextFile& file, int16_t* byte) {
  if (uint16_t error = Fill(file)) return error;
  *byte = -1;
  if (file.position < file.filled && file.buffer[file.position] != CtrlZ) *byte = file.buffer[file.position];
  return ErrNone;
}

bool EndsLine(const TextFile& file, int16_t byte) {
  return byte == CR || (byte == LF && file.lineEnds == LineEnds::CrOrLf);
}

uint16_t Flush(TextFile& file) {
  if (!file.writing || file.filled == 0) return ErrNone;
  uint16_t count = file.filled;
  file.filled = 0;
  return FileWrite(file.handle, file.buffer, count);
}

}  // namespace

uint16_t TextOpenRead(TextFile& file, const char* path, LineEnds lineEnds) {
  FileHandle handle;
  if (uint16_t error = FileOpenRead(path, &handle)) return error;
  Reset(file, handle, false, lineEnds);
  return ErrNone;
}

uint16_t TextCreate(TextFile& file, const char* path) {
  FileHandle handle;
  if (uint16_t error = FileCreate(path, &handle)) return error;
  Reset(file, handle, true);
  return ErrNone;
}

uint16_t TextOpenAppend(TextFile& file, const char* path, bool* lineOpen, LineEnds lineEnds) {
  FileHandle handle;
  if (uint16_t error = FileOpenReadWrite(path, &handle)) return error;
  Reset(file, handle, true, lineEnds);
  uint32_t size = 0;
  uint16_t error = FileSize(handle, &size);
  uint32_t scan = size > AppendScan ? size - AppendScan : 0;
  uint32_t start = scan > LookBack ? scan - LookBack : 0;
  uint16_t got = 0;
  if (!error) error = FileSeek(handle, start);
  if (!error) error = FileRead(handle, file.buffer, static_cast<uint16_t>(size - start), &got);
  uint16_t end = got;
  for (uint16_t i = static_cast<uint16_t>(scan - start); i < got; i++)
    if (file.buffer[i] == CtrlZ) { end = i; break; }
  if (!error) error = FileSeek(handle, start + end);
  if (!error && end < got) error = FileTruncate(handle);
  if (error) {
    FileClose(handle);
    file.open = false;
    return error;
  }
  bool endsInLineEnd = end >= 1 && EndsLine(file, file.buffer[end - 1]);
  bool endsInCrLf = end >= 2 && file.buffer[end - 2] == CR && file.buffer[end - 1] == LF;
  *lineOpen = start + end > 0 && !endsInLineEnd && !endsInCrLf;
  return ErrNone;
}

uint16_t TextClose(TextFile& file) {
  if (!file.open) return ErrInvalidHandle;
  uint16_t error = Flush(file);
  uint16_t closing = FileClose(file.handle);
  file.open = false;
  return error ? error : closing;
}

uint16_t TextAtEnd(TextFile& file, bool* atEnd) {
  int16_t byte;
  if (uint16_t error = Peek(file, &byte)) return error;
  *atEnd = byte < 0;
  return ErrNone;
}

uint16_t TextReadPiece(TextFile& file, uint8_t* out, uint16_t cap, uint16_t* length, bool* lineEnded) {
  *length = 0;
  *lineEnded = false;
  int16_t byte;
  for (;;) {
    if (uint16_t error = Peek(file, &byte)) return error;
    if (byte < 0) {
      *lineEnded = true;
      return ErrNone;
    }
    if (EndsLine(file, byte)) break;
    if (*length == cap) return ErrNone;
    out[(*length)++] = static_cast<uint8_t>(byte);
    file.position++;
  }
  *lineEnded = true;
  file.position++;
  // A bare LF is a whole line end; a CR takes one LF after it.
  if (byte == LF) return ErrNone;
  if (uint16_t error = Peek(file, &byte)) return error;
  if (byte == LF) file.position++;
  return ErrNone;
}

uint16_t TextReadLine(TextFile& file, uint8_t* out, uint16_t cap, uint16_t* length) {
  bool lineEnded = false;
  if (uint16_t error = TextReadPiece(file, out, cap, length, &lineEnded)) return error;
  uint8_t rest[64];
  uint16_t skipped;
  while (!lineEnded)
    if (uint16_t error = TextReadPiece(file, rest, sizeof rest, &skipped, &lineEnded)) return error;
  return ErrNone;
}

uint16_t TextWrite(TextFile& file, const uint8_t* bytes, uint16_t count) {
  for (uint16_t i = 0; i < count; i++) {
    if (file.filled == TextBlockSize)
      if (uint16_t error = Flush(file)) return error;
    file.buffer[file.filled++] = bytes[i];
  }
  return ErrNone;
}

uint16_t TextWriteLine(TextFile& file, const uint8_t* bytes, uint16_t count) {
  static constexpr uint8_t LineEnd[2] = {CR, LF};
  if (uint16_t error = TextWrite(file, bytes, count)) return error;
  return TextWrite(file, LineEnd, 2);
}

uint16_t TextSync(TextFile& file) {
  if (uint16_t error = Flush(file)) return error;
  return FileSync(file.handle);
}
