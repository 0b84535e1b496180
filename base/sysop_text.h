// Text for the sysop's eyes (the log, standard error) that may hold bytes from outside: the command
// line, the environment, a drop file, a path, a caller. EscapeText writes every byte that could end a
// line, forge one or steer a terminal as \xNN with two upper-case hex digits: the bytes below 32, 127,
// and 0x80 to 0x9F (the C1 controls that VT and UTF-8 terminals obey). The backslash becomes \\, so
// that an escape written by the door can be told from the same four characters given to it. Every
// other byte (a CP437 letter above 0x9F among them) goes as it is.
//
// The escaped form of count bytes goes to out, which holds cap bytes with the closing NUL (cap >= 1);
// a text that does not fit is cut before the first byte whose whole escape has no room. Returns the
// length written, the NUL not counted.
#pragma once
#include <cstdint>

uint16_t EscapeText(const uint8_t* bytes, uint16_t count, char* out, uint16_t cap);

// The same for a NUL-ended text.
uint16_t EscapeText(const char* text, char* out, uint16_t cap);
