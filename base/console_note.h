// A line for the sysop on the console's own output (standard error on Linux), put together from
// pieces: what is wrong with the drop file, the command line or the configuration, and what to do.
#pragma once
#include <initializer_list>

// The pieces in order, cut at the line's bound.
void ConsoleNote(std::initializer_list<const char*> pieces);
