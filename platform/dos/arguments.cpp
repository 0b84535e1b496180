// The command line on DOS: the words of the command tail in the PSP (a length byte at 80h, then the
// text up to a CR), split at blanks and tabs, with no quoting. --line and --log are not taken here.
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace {

enum : uint16_t { TailLength = 0x80, Tail = 0x81 };

uint8_t TailByte(uint16_t at) { return dos::FarByte(dos::ProgramSegment(), static_cast<uint16_t>(Tail + at)); }

uint16_t TailSize() {
  uint16_t size = dos::FarByte(dos::ProgramSegment(), TailLength);
  for (uint16_t at = 0; at < size; at++)
    if (TailByte(at) == '\r') return at;
  return size;
}

bool IsGap(uint8_t c) { return c == ' ' || c == '\t'; }

// Finds word n: its start and length. False when the tail has fewer words.
bool FindWord(uint16_t n, uint16_t* start, uint16_t* length) {
  uint16_t size = TailSize();
  for (uint16_t at = 0, word = 0; at < size; word++) {
    while (at < size && IsGap(TailByte(at))) at++;
    if (at == size) return false;
    uint16_t end = at;
    while (end < size && !IsGap(TailByte(end))) end++;
    if (word == n) {
      *start = at;
      *length = static_cast<uint16_t>(end - at);
      return true;
    }
    at = end;
  }
  return false;
}

}  // namespace

namespace platform {

uint16_t ArgumentCount() {
  uint16_t count = 0, start, length;
  while (FindWord(count, &start, &length)) count++;
  return count;
}

uint16_t GetArgument(uint16_t n, char* out, uint16_t cap) {
  uint16_t start = 0, length = 0;
  if (!FindWord(n, &start, &length)) return 0;
  for (uint16_t i = 0; i < length && i < cap; i++) out[i] = static_cast<char>(TailByte(static_cast<uint16_t>(start + i)));
  return length;
}

// A DOS door's line is the PC's serial port, and its messages go to standard error.
uint16_t NameLine(const char*) { return ErrInvalidFunction; }
uint16_t NameLog(const char*) { return ErrInvalidFunction; }

}  // namespace platform
