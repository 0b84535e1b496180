// Where the console's own messages go on Linux; see messages.h. A log file takes each as one line
// with the time and the process, in one write, so that the nodes of a board can share one log.
#include "platform/posix/messages.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/sysop_text.h"
#include "platform/platform.h"
#include "platform/posix/output.h"

namespace {

int Log = -1;

// A message of Tell's bound, every byte of it escaped.
constexpr uint16_t EscapedCap = 4 * 512 + 1;

void WriteText(int fd, const char* text) {
  posix::WriteAll(fd, reinterpret_cast<const uint8_t*>(text), static_cast<int>(std::strlen(text)));
}

void WriteLogLine(const char* text) {
  char line[64 + EscapedCap];
  time_t now = time(nullptr);
  tm local;
  localtime_r(&now, &local);
  size_t stamp = strftime(line, sizeof line, "%Y-%m-%d %H:%M:%S", &local);
  std::snprintf(line + stamp, sizeof line - stamp, " [%d] %s\n", static_cast<int>(getpid()), text);
  size_t length = std::strlen(line);
  if (line[length - 1] != '\n') line[length - 1] = '\n';
  WriteText(Log, line);
}

}  // namespace

namespace platform {

// Opened without waiting, so that a FIFO with no reader is refused rather than waited on.
uint16_t NameLog(const char* path) {
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return ErrAccessDenied;
  fcntl(fd, F_SETFL, O_APPEND);
  if (Log >= 0) close(Log);
  Log = fd;
  return ErrNone;
}

// Escaped, so that no text from outside can end the line, forge another or steer the sysop's terminal.
void ConsoleMessage(const char* text) {
  posix::FlushOutput();
  char escaped[EscapedCap];
  EscapeText(text, escaped, sizeof escaped);
  if (Log >= 0) return WriteLogLine(escaped);
  if (posix::SharesTheLine(STDERR_FILENO)) return;
  WriteText(STDERR_FILENO, escaped);
  WriteText(STDERR_FILENO, "\n");
}

}  // namespace platform

namespace posix {

void Tell(const char* format, ...) {
  char text[512];
  va_list values;
  va_start(values, format);
  std::vsnprintf(text, sizeof text, format, values);
  va_end(values);
  platform::ConsoleMessage(text);
}

}  // namespace posix
