// The environment: the block whose segment the PSP holds at 2Ch, "NAME=value" strings each ended by a
// NUL, the block by an empty one.
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace {

// The offset of the value when the string at offset is name's, else 0.
uint16_t ValueOf(uint16_t block, uint16_t offset, const char* name) {
  for (; *name; name++, offset++)
    if (dos::FarByte(block, offset) != static_cast<uint8_t>(*name)) return 0;
  return dos::FarByte(block, offset) == '=' ? static_cast<uint16_t>(offset + 1) : 0;
}

}  // namespace

// The block is at most 32 KB, so a value's length and an offset into it fit 16 bits.
uint32_t platform::GetEnvironment(const char* name, uint32_t from, char* out, uint16_t cap) {
  uint16_t block = dos::FarWord(dos::ProgramSegment(), 0x2C);
  for (uint16_t offset = 0; block != 0 && dos::FarByte(block, offset) != 0;) {
    uint16_t value = ValueOf(block, offset, name);
    uint16_t length = 0;
    for (uint16_t at = value ? value : offset; dos::FarByte(block, at) != 0; at++) {
      if (value && static_cast<uint16_t>(length - from) < cap)
        out[length - from] = static_cast<char>(dos::FarByte(block, at));
      length++;
    }
    if (value) return length;
    offset = static_cast<uint16_t>(offset + length + 1);
  }
  return 0;
}
