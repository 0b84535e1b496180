// Escaped text for the sysop; see sysop_text.h.
#include "base/sysop_text.h"

#include "base/bounded_text.h"

namespace {

constexpr bool NeedsEscape(uint8_t c) { return IsControlByte(c) || (c >= 0x80 && c <= 0x9F); }

}  // namespace

uint16_t EscapeText(const uint8_t* bytes, uint16_t count, char* out, uint16_t cap) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  char* at = out;
  char* last = out + cap - 1;  // where the NUL goes when the text fills out
  for (uint16_t i = 0; i < count; i++) {
    uint8_t c = bytes[i];
    bool hex = NeedsEscape(c);
    uint16_t size = hex ? 4 : c == '\\' ? 2 : 1;
    if (last - at < size) break;
    if (size > 1) *at++ = '\\';
    if (hex) {
      *at++ = 'x';
      *at++ = Hex[c >> 4];
      c = Hex[c & 15];
    }
    *at++ = static_cast<char>(c);
  }
  *at = '\0';
  return static_cast<uint16_t>(at - out);
}

uint16_t EscapeText(const char* text, char* out, uint16_t cap) {
  uint16_t length = 0;
  while (text[length] != '\0' && length < 0xFFFF) length++;
  return EscapeText(reinterpret_cast<const uint8_t*>(text), length, out, cap);
}
