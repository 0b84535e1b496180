// The search of a run of bytes for the first byte of interest, or for a text, for the loops that go
// over every byte of the directory file. Where the platform's chunk is more than a byte, whole chunks
// that cannot hold such a byte are passed over by a test with no early exit, which an optimising
// compiler does many bytes at a time; only a chunk that may hold one is looked at byte by byte.
#pragma once
#include <cstdint>

#include "platform/platform.h"

// True when mayHold is true for any of the chunk's bytes: the loop has no early exit, and its flag
// is a byte, which the compiler keeps in vector lanes.
template <typename MayHold>
bool ChunkMayHold(const uint8_t* chunk, MayHold mayHold) {
  uint8_t suspect = 0;
  for (uint16_t i = 0; i < platform::ScanChunk; i++) suspect |= mayHold(chunk[i]) ? 1 : 0;
  return suspect != 0;
}

// The first index in [from, to) whose byte is wanted, or to. mayHold(byte) is true at least for every
// wanted byte; it should be cheap and rarely true.
template <typename Index, typename Wanted, typename MayHold>
Index ScanFor(const uint8_t* bytes, Index from, Index to, Wanted wanted, MayHold mayHold) {
  constexpr Index Chunk = platform::ScanChunk;
  for (;;) {
    Index end = to;
    if constexpr (Chunk > 1) {
      while (to - from >= Chunk && !ChunkMayHold(bytes + from, mayHold)) from = static_cast<Index>(from + Chunk);
      if (to - from > Chunk) end = static_cast<Index>(from + Chunk);
    }
    for (; from < end; from++)
      if (wanted(bytes[from])) return from;
    if (end == to) return to;
  }
}

// The first index in [from, to) that holds byte, or to.
template <typename Index>
Index FindByte(const uint8_t* bytes, Index from, Index to, uint8_t byte) {
  auto is = [byte](uint8_t b) { return b == byte; };
  return ScanFor(bytes, from, to, is, is);
}

// True when the chunk may hold first at a start whose byte gap bytes later is last, or a byte that
// stops the search: the starts at the chunk's end take bytes after it.
template <typename Stops>
bool ChunkMayHoldEnds(const uint8_t* chunk, uint8_t first, uint8_t last, uint16_t gap, Stops stops) {
  uint8_t suspect = 0;
  for (uint16_t i = 0; i < platform::ScanChunk; i++)
    suspect |= static_cast<uint8_t>(((chunk[i] == first) & (chunk[i + gap] == last)) | (stops(chunk[i]) ? 1 : 0));
  return suspect != 0;
}

// How far after the text's first byte the chunk test looks for a second: at its last byte that is not
// a blank, since blanks fill out every field of the file and are found almost anywhere.
inline uint16_t TellingGap(const uint8_t* text, uint16_t length) {
  uint16_t gap = static_cast<uint16_t>(length - 1);
  while (gap > 0 && text[gap] == ' ') gap--;
  return gap;
}

// A search that nothing stops but the end of its run: FindText.
struct NoStop {
  constexpr bool operator()(uint8_t) const { return false; }
};

// The first index in [from, to) at which the text starts and lies whole before to, or whose byte
// stops the search (stops(byte)), or to: one pass for a search that must not run past a byte such as
// the end of the data. The text is not empty. A text of two bytes or more is looked for by its first
// byte and one after it together (TellingGap), rarer than its first alone in a file of digits and
// words: a chunk without them, and without a stop, is passed over whole. With NoStop the stop's
// tests are not there at all, and FindText, inlined, is the same code as a search written alone.
template <typename Index, typename Stops>
[[gnu::always_inline]] inline Index FindTextOrStop(const uint8_t* bytes, Index from, Index to, const uint8_t* text,
                                                   uint16_t length, Stops stops) {
  constexpr bool Stoppable = !__is_same(Stops, NoStop);
  if (to - from < length) return Stoppable ? ScanFor(bytes, from, to, stops, stops) : to;
  Index starts = static_cast<Index>(to - length + 1);
  uint16_t gap = 0;
  if constexpr (platform::ScanChunk > 1) gap = TellingGap(text, length);
  for (;; from++) {
    if constexpr (platform::ScanChunk > 1)
      while (gap > 0 && starts - from >= platform::ScanChunk &&
             !ChunkMayHoldEnds(bytes + from, text[0], text[gap], gap, stops))
        from = static_cast<Index>(from + platform::ScanChunk);
    if constexpr (Stoppable) {
      auto startsOrStops = [first = text[0], stops](uint8_t b) { return b == first || stops(b); };
      from = ScanFor(bytes, from, starts, startsOrStops, startsOrStops);
    } else {
      from = FindByte(bytes, from, starts, text[0]);
    }
    // The last bytes hold no whole text, but may hold a stop.
    if (from == starts) return Stoppable ? ScanFor(bytes, starts, to, stops, stops) : to;
    if constexpr (Stoppable)
      if (stops(bytes[from])) return from;
    uint16_t i = 1;
    while (i < length && bytes[from + i] == text[i]) i++;
    if (i == length) return from;
  }
}

// The first index in [from, to) at which the text starts and lies whole before to, or to.
template <typename Index>
Index FindText(const uint8_t* bytes, Index from, Index to, const uint8_t* text, uint16_t length) {
  return FindTextOrStop(bytes, from, to, text, length, NoStop());
}
