// The drop file: the call settings a board leaves for the door, from a DOOR.SYS (the six-line form or
// the long one boards write today) or from a DOOR32.SYS named on the command line.
#pragma once
#include <cstdint>

#include "base/bounded_text.h"

// The number rule of the drop file's lines 2 to 4: leading blanks, one sign, "$" for hexadecimal,
// digits only; 32-bit, then the low 16 bits as a signed value; anything else gives 0.
int16_t ParseNumber(const BoundedText<5>& text);

// Takes path as the drop file when it names an existing file (DOOR.SYS or DOOR32.SYS, by its name);
// false leaves DOOR.SYS in the current directory.
bool NameDropFile(const char* path, uint16_t length);
// Fills Settings (door/caller_link.h) from the drop file: a DOOR32.SYS, the long DOOR.SYS, or the
// six-line one; the port is marked closed first.
void ReadDropFile();
