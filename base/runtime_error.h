// The run-time error report: "Runtime error NNN at WHERE." on the console's own output, followed by
// the platform's line on the file and the reason, then the program ends with status NNN. Every file
// operation is followed by CheckIo; unfinished file work is ended (the cleanup hook) and the line given
// back (the release hook) before the report is written.
#pragma once
#include <cstdint>

[[noreturn]] void RuntimeError(uint16_t code, const char* where);

inline void CheckIo(uint16_t code, const char* where) {
  if (code != 0) RuntimeError(code, where);
}
