// The drop file: the call settings a board leaves for the door, from a DOOR.SYS (the six-line form or
// the long one boards write today) or from a DOOR32.SYS or DORINFOn.DEF named on the command line,
// and who the call is for: the caller's names and the node.
#pragma once
#include <cstdint>

#include "base/bounded_text.h"

// The number rule of the drop file's lines 2 to 4: leading blanks, one sign, "$" for hexadecimal,
// digits only; 32-bit, then the low 16 bits as a signed value; anything else gives 0.
int16_t ParseNumber(const BoundedText<5>& text);

// Who the call is for, as ReadDropFile found it. It is for the sysop's records only: never sent to the
// caller, and written out only through the escaping routine, as the names are the board's bytes as
// they stood in the file (cut to their bound), whatever they are.
inline constexpr uint16_t CallerNameLength = 40;
struct CallerIdentity {
  // The name the caller goes by on the board: the handle of a DOOR32.SYS (line 7), line 10 of the long
  // DOOR.SYS, the first and last name of a DORINFOn.DEF (lines 7 and 8) with a blank between them when
  // both are there. Empty when the file carries none (the six-line DOOR.SYS): the caller is unknown.
  BoundedText<CallerNameLength> name;
  // The real name beside the handle, where the file gives both (a DOOR32.SYS's line 6), else empty.
  BoundedText<CallerNameLength> realName;
  // --node N when it was given, else the file's: line 4 of the long DOOR.SYS, line 11 of a
  // DOOR32.SYS, the n of DORINFOn.DEF. 0 when none is known.
  uint16_t node = 0;
};
extern constinit CallerIdentity Caller;

// The node --node gave, which wins over the drop file's; 0 gives none.
void GiveNode(uint16_t node);

// Whether a word ends as drop files are named: in .SYS or .DEF, in any case.
bool EndsLikeDropFile(const char* word, uint16_t length);
// Takes path as the drop file in place of DOOR.SYS in the current directory, whether or not a file is
// there (reading a missing one is the run-time report); false when it is longer than any path here.
// Its name says its form: DOOR32.SYS and DORINFOn.DEF (n from 1 to 9) in any case, else DOOR.SYS.
// An empty path names none.
bool NameDropFile(const char* path, uint16_t length);
// The drop file ReadDropFile reads: the one named, or DOOR.SYS in the current directory.
const char* DropFileInUse();
// Fills Settings (door/caller_link.h) and Caller from the drop file: a DOOR32.SYS, a DORINFOn.DEF, the long
// DOOR.SYS, or the six-line one.
void ReadDropFile();
