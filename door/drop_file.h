// The drop file: the call settings a board leaves for the door, from a DOOR.SYS (the six-line form or
// the long one boards write today) or from a DOOR32.SYS or DORINFOn.DEF named on the command line.
#pragma once
#include <cstdint>

#include "base/bounded_text.h"

// The number rule of the drop file's lines 2 to 4: leading blanks, one sign, "$" for hexadecimal,
// digits only; 32-bit, then the low 16 bits as a signed value; anything else gives 0.
int16_t ParseNumber(const BoundedText<5>& text);

// Whether a word ends as drop files are named: in .SYS or .DEF, in any case.
bool EndsLikeDropFile(const char* word, uint16_t length);
// Takes path as the drop file in place of DOOR.SYS in the current directory, whether or not a file is
// there (reading a missing one is the run-time report); false when it is longer than any path here.
// Its name says its form: DOOR32.SYS and DORINFOn.DEF (n from 1 to 9) in any case, else DOOR.SYS.
// An empty path names none.
bool NameDropFile(const char* path, uint16_t length);
// Fills Settings (door/caller_link.h) from the drop file: a DOOR32.SYS, a DORINFOn.DEF, the long
// DOOR.SYS, or the six-line one.
void ReadDropFile();
