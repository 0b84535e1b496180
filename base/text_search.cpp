// The block searches of text_search.h, over the file's buffer by the rules of text_rules.h.
#include "base/text_search.h"

#include "base/byte_scan.h"
#include "base/text_rules.h"

using namespace platform;
using namespace text_rules;

namespace {

// A line start at or before at, from the buffered bytes since the position: just after the last line
// end that lies two bytes or more before at (after its LF when a CR has one), else the position. A
// line end at at - 1 is left out: it may be the LF of a CR LF whose CR lies before the position.
ByteCount LineStartBefore(const TextFile& file, ByteCount at) {
  while (at > file.position + 1) {
    at--;
    uint8_t byte = file.buffer[at - 1];
    if (EndsLine(file.lineEnds, byte)) return JoinsLineEnd(byte, file.buffer[at]) ? at + 1 : at;
  }
  return file.position;
}

// True when the chunk may hold a stop of the written form (below), tested with no early exit as in
// ScanFor: its last byte's pair takes the next chunk's first byte.
bool ChunkMayStopWrittenForm(const uint8_t* chunk) {
  uint8_t stop = 0;
  for (uint16_t i = 0; i < ScanChunk; i++)
    stop |= static_cast<uint8_t>(EndsData(chunk[i]) | ((chunk[i] == CR) ^ (chunk[i + 1] == LF)));
  return stop != 0;
}

// Lines are in the written form (their bytes, then the CR LF that TextWriteLine gives them) only up
// to the first stop in [from, to), the byte a copy as they are must not pass: a Ctrl-Z, a CR that is
// not the first of a CR LF, an LF that is not the last of one. The first byte is at a line start,
// where an LF ends an empty line; a CR at the last byte is a stop, its LF lying beyond.
ByteCount FindWrittenFormStop(const uint8_t* bytes, ByteCount from, ByteCount to) {
  ByteCount at = from;
  if (at < to && bytes[at] == LF) return at;
  while (to - at > ScanChunk && !ChunkMayStopWrittenForm(bytes + at)) at += ScanChunk;
  for (; at < to; at++) {
    uint8_t byte = bytes[at];
    if (EndsData(byte) || (byte == CR && (at + 1 == to || bytes[at + 1] != LF)) ||
        (byte == LF && (at == from || bytes[at - 1] != CR)))
      return at;
  }
  return to;
}

}  // namespace

// The skip stops at the line of the first occurrence in the block, unless a Ctrl-Z before it ends the
// data; else before the last line of the block, which may run on into the next block with the text in
// it, or end in a CR whose LF is there, or end at the Ctrl-Z: the reader takes that one. Only a block
// that ends with its last line end goes on to the next. The Ctrl-Z is looked for in the same pass as
// the text, and only up to the occurrence, so that a text in many lines costs no search of the whole
// block at each of them.
uint16_t TextSkipLinesWithout(TextFile& file, const uint8_t* text, uint16_t length) {
  do {
    if (uint16_t error = Fill(file)) return error;
    ByteCount stop;
    // The PC looks at a byte at a time, where one pass saves nothing and would cost program bytes.
    if constexpr (ScanChunk > 1) {
      stop = FindTextOrStop(file.buffer, file.position, file.filled, text, length, EndsData);
    } else {
      stop = FindDataStop(file.buffer, file.position, FindText(file.buffer, file.position, file.filled, text, length));
    }
    file.position = LineStartBefore(file, stop);
  } while (file.position == file.filled && !file.physicalEnd);
  return ErrNone;
}

// The run ends at the line start before the first occurrence or the first stop of the written form,
// whichever comes first; LineStartBefore ends it only after a CR LF, and the search goes no further
// than the occurrence. A block that ends with its last line end leaves the run at the block's end,
// and the next call reads on.
uint16_t TextTakeWrittenLinesWithout(TextFile& file, const uint8_t* text, uint16_t length, const uint8_t** run,
                                     ByteCount* count) {
  ByteCount end = file.position;
  if constexpr (ScanChunk > 1) {
    if (uint16_t error = Fill(file)) return error;
    ByteCount found = FindText(file.buffer, file.position, file.filled, text, length);
    end = LineStartBefore(file, FindWrittenFormStop(file.buffer, file.position, found));
  }
  *run = file.buffer + file.position;
  *count = end - file.position;
  file.position = end;
  return ErrNone;
}
