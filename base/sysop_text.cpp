// Escaped text for the sysop; see sysop_text.h.
#include "base/sysop_text.h"

#include "base/bounded_text.h"

namespace {

constexpr bool NeedsEscape(uint8_t c) { return IsControlByte(c) || (c >= 0x80 && c <= 0x9F); }

}  // namespace

uint16_t EscapeText(const uint8_t* bytes, uint16_t count, char* out, uint16_t cap) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  uint16_t n = 0;
  for (uint16_t i = 0; i < count; i++) {
    uint8_t c = bytes[i];
    char form[4] = {static_cast<char>(c)};
    uint16_t size = 1;
    if (NeedsEscape(c)) {
      form[0] = '\\', form[1] = 'x', form[2] = Hex[c >> 4], form[3] = Hex[c & 15];
      size = 4;
    } else if (c == '\\') {
      form[0] = form[1] = '\\';
      size = 2;
    }
    if (cap - 1 - n < size) break;
    for (uint16_t k = 0; k < size; k++) out[n++] = form[k];
  }
  out[n] = '\0';
  return n;
}

uint16_t EscapeText(const char* text, char* out, uint16_t cap) {
  uint16_t length = 0;
  while (text[length] != '\0' && length < 0xFFFF) length++;
  return EscapeText(reinterpret_cast<const uint8_t*>(text), length, out, cap);
}
