// Lines for the sysop; see console_note.h.
#include "base/console_note.h"

#include "platform/platform.h"

// Joins the pieces in one static buffer, at most 511 bytes and a NUL, and sends them together.
void ConsoleNote(std::initializer_list<const char*> pieces) {
  static char line[512];
  unsigned n = 0;
  for (const char* piece : pieces)
    for (; *piece && n < sizeof line - 1; piece++) line[n++] = *piece;
  line[n] = '\0';
  platform::ConsoleMessage(line);
}
