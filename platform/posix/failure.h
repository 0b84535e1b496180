// The file calls that failed lately on Linux, each with its path and the system's reason, so that the
// sysop's line after a report (platform::ConsoleFailureNote) can name the file and why. A few are kept:
// the failure reported may be followed by others while the door puts things back or cleans up.
#pragma once
#include <cstdint>

namespace posix {

// Keeps the failure of a call on path: its DOS error, and errno, or a reason of the door's own where
// the system gave none. Returns code.
uint16_t NoteFailure(uint16_t code, const char* path, int error, const char* reason = nullptr);
// The same for a call on a descriptor, named by the path it is open on.
uint16_t NoteFailure(uint16_t code, int fd, int error, const char* reason = nullptr);

}  // namespace posix
