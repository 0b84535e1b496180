// The last failures of file calls on Linux; see failure.h.
#include "platform/posix/failure.h"

#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

struct Failure {
  uint16_t code = 0;
  char path[2 * PATH_MAX] = {};  // the current directory and a relative path
  char reason[96] = {};
};
Failure Kept[4];
unsigned Next = 0;

Failure& Keep(uint16_t code, int error, const char* reason) {
  Failure& failure = Kept[Next++ % (sizeof Kept / sizeof Kept[0])];
  failure.code = code;
  std::snprintf(failure.reason, sizeof failure.reason, "%s", reason ? reason : strerror(error));
  return failure;
}

}  // namespace

namespace posix {

// A relative path is named from the current directory, which the sysop may not know.
uint16_t NoteFailure(uint16_t code, const char* path, int error, const char* reason) {
  Failure& failure = Keep(code, error, reason);
  char here[PATH_MAX];
  if (path[0] == '/' || getcwd(here, sizeof here) == nullptr) std::snprintf(failure.path, sizeof failure.path, "%s", path);
  else std::snprintf(failure.path, sizeof failure.path, "%s/%s", here, path);
  return code;
}

uint16_t NoteFailure(uint16_t code, int fd, int error, const char* reason) {
  Failure& failure = Keep(code, error, reason);
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t length = readlink(link, failure.path, sizeof failure.path - 1);
  if (length < 0) length = std::snprintf(failure.path, sizeof failure.path, "descriptor %d", fd);
  failure.path[length] = '\0';
  return code;
}

}  // namespace posix

namespace platform {

// The latest failure with the code reported: the one the door gave up on.
void ConsoleFailureNote(uint16_t code) {
  for (unsigned back = 1; back <= sizeof Kept / sizeof Kept[0]; back++) {
    const Failure& failure = Kept[(Next - back) % (sizeof Kept / sizeof Kept[0])];
    if (failure.code != code || failure.path[0] == '\0') continue;
    char line[sizeof failure.path + sizeof failure.reason + 16];
    std::snprintf(line, sizeof line, "phonedoor: %s: %s", failure.path, failure.reason);
    return ConsoleMessage(line);
  }
}

}  // namespace platform
