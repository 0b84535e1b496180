// Code page 437, the caller's character set, as UTF-8 for the sysop's terminal.
#pragma once
#include <cstdint>

namespace posix {

// Writes the UTF-8 form of c into out and returns its length (1 to 3). Bytes below 128 are ASCII
// and stay as they are, control bytes included, so that line ends and ANSI sequences keep working.
int Cp437ToUtf8(uint8_t c, uint8_t out[3]);

}  // namespace posix
