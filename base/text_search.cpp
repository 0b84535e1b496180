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

// A stop of the written form at at, in [from, to): the byte a copy of lines as they are must not
// pass. Lines are in the written form (their bytes, then the CR LF that TextWriteLine gives them)
// only up to a Ctrl-Z, a CR that is not the first of a CR LF, or an LF that is not the last of one.
// The first byte is at a line start, where an LF ends an empty line; a CR at the last byte is a stop,
// its LF lying beyond.
bool StopsWrittenForm(const uint8_t* bytes, ByteCount at, ByteCount from, ByteCount to) {
  uint8_t byte = bytes[at];
  return EndsData(byte) || (byte == CR && (at + 1 == to || bytes[at + 1] != LF)) ||
         (byte == LF && (at == from || bytes[at - 1] != CR));
}

bool TextAt(const uint8_t* bytes, ByteCount at, ByteCount to, const uint8_t* text, uint16_t length) {
  if (to - at < length) return false;
  uint16_t i = 0;
  while (i < length && bytes[at + i] == text[i]) i++;
  return i == length;
}

// True when the chunk may hold the start of the text (its first byte and the one gap bytes later,
// as FindTextOrStop tests them) or a stop of the written form at one of its bytes or the byte after
// it: a Ctrl-Z, or a byte and the next that are not as a CR LF has them (a CR without its LF, or the
// byte before an LF without its CR). No early exit, as in ScanFor; it reads one byte past the chunk.
bool ChunkMayHoldTextOrFormStop(const uint8_t* chunk, uint8_t first, uint8_t last, uint16_t gap) {
  uint8_t suspect = 0;
  for (uint16_t i = 0; i < ScanChunk; i++)
    suspect |= static_cast<uint8_t>(((chunk[i] == first) & (chunk[i + gap] == last)) | EndsData(chunk[i]) |
                                    ((chunk[i] == CR) ^ (chunk[i + 1] == LF)));
  return suspect != 0;
}

// The first index in [from, to) that starts the text whole before to or is a stop of the written
// form, or to: one pass over the block for both. A chunk whose test is false holds neither at its
// bytes, nor an LF stop at the byte after it; one whose test is true is looked at byte by byte up
// to that byte, which the next chunk then starts at, so that its own pair is tested too.
ByteCount FindTextOrFormStop(const uint8_t* bytes, ByteCount from, ByteCount to, const uint8_t* text, uint16_t length) {
  // An LF at the first byte has its pair before the run.
  if (from == to || bytes[from] == LF) return from;
  uint16_t gap = TellingGap(text, length);
  ByteCount at = from;
  for (;;) {
    auto chunkFits = [&] { return to - at >= ByteCount{ScanChunk} + length; };
    while (chunkFits() && !ChunkMayHoldTextOrFormStop(bytes + at, text[0], text[gap], gap)) at += ScanChunk;
    bool tail = !chunkFits();
    ByteCount last = tail ? to - 1 : at + ScanChunk;
    for (ByteCount i = at; i <= last; i++)
      if (StopsWrittenForm(bytes, i, from, to) || TextAt(bytes, i, to, text, length)) return i;
    if (tail) return to;
    at = last;
  }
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
// whichever comes first, both looked for in one pass; LineStartBefore ends it only after a CR LF. A
// block that ends with its last line end leaves the run at the block's end, and the next call reads
// on.
uint16_t TextTakeWrittenLinesWithout(TextFile& file, const uint8_t* text, uint16_t length, const uint8_t** run,
                                     ByteCount* count) {
  ByteCount end = file.position;
  if constexpr (ScanChunk > 1) {
    if (uint16_t error = Fill(file)) return error;
    end = LineStartBefore(file, FindTextOrFormStop(file.buffer, file.position, file.filled, text, length));
  }
  *run = file.buffer + file.position;
  *count = end - file.position;
  file.position = end;
  return ErrNone;
}
