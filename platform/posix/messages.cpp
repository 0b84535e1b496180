// Where the sysop's messages go on Linux; see messages.h.
#include "platform/posix/messages.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/sysop_text.h"
#include "platform/platform.h"
#include "platform/posix/link_rule.h"
#include "platform/posix/output.h"
#include "platform/posix/sink.h"

namespace {

// A message of Tell's bound, every byte of it escaped.
constexpr int TextCap = 512;
constexpr uint16_t EscapedCap = 4 * TextCap + 1;

struct Destination {
  posix::Sink sink;
  const char* name;
  bool stamped;                // the log's lines carry the time and the process
  unsigned long dropped = 0;   // lines it did not take, since it last took one
};
Destination Log = {.sink = {}, .name = "the log", .stamped = true};
Destination Errors = {.sink = {.fd = STDERR_FILENO}, .name = "standard error", .stamped = false};

// The run of one message: its text, and how many more times it came.
char Last[EscapedCap];
unsigned long Repeats = 0;

// Whether the destination took the line whole.
bool WriteLine(Destination& to, const char* text) {
  char line[64 + EscapedCap];
  size_t stamp = 0;
  if (to.stamped) {
    time_t now = time(nullptr);
    tm local;
    localtime_r(&now, &local);
    stamp = strftime(line, sizeof line, "%Y-%m-%d %H:%M:%S", &local);
    stamp += static_cast<size_t>(std::snprintf(line + stamp, sizeof line - stamp, " [%d] ", static_cast<int>(getpid())));
  }
  std::snprintf(line + stamp, sizeof line - stamp, "%s\n", text);
  size_t length = std::strlen(line);
  if (line[length - 1] != '\n') line[length - 1] = '\n';
  return posix::WriteWhole(to.sink, reinterpret_cast<const uint8_t*>(line), length);
}

void Deliver(Destination& to, const char* text) {
  if (to.dropped > 0) {
    char note[96];
    std::snprintf(note, sizeof note, "phonedoor: %lu messages were dropped while %s took nothing", to.dropped, to.name);
    if (!WriteLine(to, note)) return void(to.dropped++);
    to.dropped = 0;
  }
  if (!WriteLine(to, text)) to.dropped++;
}

// The log when there is one; standard error unless the caller would see it.
Destination* Current() {
  if (Log.sink.fd >= 0) return &Log;
  return posix::SharesTheLine(STDERR_FILENO) ? nullptr : &Errors;
}

void SayRepeats() {
  if (Repeats == 0) return;
  char note[96];
  std::snprintf(note, sizeof note, "phonedoor: the message above came %lu more times", Repeats);
  Repeats = 0;
  if (Destination* to = Current()) Deliver(*to, note);
}

void Say(Destination* to, const char* text) {
  posix::FlushOutput();
  char escaped[EscapedCap];
  EscapeText(text, escaped, sizeof escaped);
  if (Last[0] != '\0' && std::strcmp(escaped, Last) == 0) return void(Repeats++);
  SayRepeats();
  std::memcpy(Last, escaped, sizeof Last);
  if (to) Deliver(*to, escaped);
}

void SayFormatted(Destination* to, const char* format, va_list values) {
  char text[TextCap];
  std::vsnprintf(text, sizeof text, format, values);
  Say(to, text);
}

}  // namespace

namespace platform {

// Opened without waiting, so that a FIFO with no reader is refused rather than waited on. The log
// may lie in a folder other users write, as the directory file does: its links meet the same rule.
uint16_t NameLog(const char* path) {
  int fd =
      posix::OpenOwned(path, O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0644, posix::LogFix);
  if (fd < 0) return ErrAccessDenied;
  fcntl(fd, F_SETFL, O_APPEND);
  if (Log.sink.fd >= 0) close(Log.sink.fd);
  Log.sink = {.fd = fd};
  return ErrNone;
}

void ConsoleMessage(const char* text) { Say(Current(), text); }

}  // namespace platform

namespace posix {

void Tell(const char* format, ...) {
  va_list values;
  va_start(values, format);
  SayFormatted(Current(), format, values);
  va_end(values);
}

void Record(const char* format, ...) {
  if (Log.sink.fd < 0) return;
  va_list values;
  va_start(values, format);
  SayFormatted(&Log, format, values);
  va_end(values);
}

void EndRepeats() {
  SayRepeats();
  Last[0] = '\0';
}

}  // namespace posix
