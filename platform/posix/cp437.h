// Code page 437, the caller's character set, as UTF-8 for the sysop's terminal.
#pragma once
#include <cstdint>

namespace posix {

// Writes the UTF-8 form of c into out and returns its length (1 to 3). Bytes below 128 are ASCII
// and stay as they are, control bytes included, so that line ends and ANSI sequences keep working.
int Cp437ToUtf8(uint8_t c, uint8_t out[3]);
// The byte of code page 437 that shows the character of Unicode code point code; false when code
// page 437 has none. The ASCII characters, control characters included, are their own bytes.
bool CharacterToCp437(uint32_t code, uint8_t* c);

}  // namespace posix
