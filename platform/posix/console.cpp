// The local console on Linux; see console.h.
#include "platform/posix/console.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/platform.h"
#include "platform/posix/cp437.h"
#include "platform/posix/messages.h"
#include "platform/posix/output.h"
#include "platform/posix/wake.h"

namespace {

// Shows bytes on standard output and reads typed lines from standard input. StartConsole sets the
// flags that echo, clear and restore go by; until it runs, bytes go out unconverted and no
// settings are put back. Role is looked at on each call, so a change takes effect with the next
// echo or clear.
bool SavedValid = false;
termios Saved;
bool ShowsUtf8 = false;
bool StdoutIsTerminal = false;
posix::StdoutRole Role = posix::StdoutRole::Console;

// The keyboard's input, read a block at a time.
uint8_t Keys[512];
// Equal counts mean the block is used up; what follows a line end stays here for the next line.
int KeysFilled = 0, KeysTaken = 0;

// -1 at the end of the input, -2 when it fails.
int NextKey() {
  if (KeysTaken == KeysFilled) {
    ssize_t got;
    do {
      got = read(STDIN_FILENO, Keys, sizeof Keys);
      if (got < 0) posix::EndIfStopped();  // a stop signal cuts the read short
    } while (got < 0 && errno == EINTR);
    if (got < 0) return -2;
    if (got == 0) return -1;
    KeysFilled = static_cast<int>(got);
    KeysTaken = 0;
  }
  return Keys[KeysTaken++];
}

// The locale that decides the character set: the first of LC_ALL, LC_CTYPE and LANG that is set.
bool LocaleIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset. The first other one decides alone: LC_ALL=C gives false
    // even with LANG=en_US.UTF-8.
    if (value == nullptr || *value == '\0') continue;
    return strcasestr(value, "UTF-8") != nullptr || strcasestr(value, "utf8") != nullptr;
  }
  return false;
}

void Echo(uint8_t c) {
  uint8_t bytes[3] = {c};
  int length = ShowsUtf8 ? posix::Cp437ToUtf8(c, bytes) : 1;
  posix::Put(STDOUT_FILENO, bytes, length);
}

}  // namespace

namespace posix {

void StartConsole() {
  SavedValid = tcgetattr(STDIN_FILENO, &Saved) == 0;
  StdoutIsTerminal = isatty(STDOUT_FILENO);
  ShowsUtf8 = StdoutIsTerminal && LocaleIsUtf8();
}

void SetStdoutRole(StdoutRole role) { Role = role; }

void RestoreConsole() {
  // TCSADRAIN lets output already written to the terminal go out before the settings change.
  if (SavedValid) tcsetattr(STDIN_FILENO, TCSADRAIN, &Saved);
}

}  // namespace posix

namespace platform {

void ConsoleEcho(uint8_t c) { ConsoleEcho(&c, 1); }

void ConsoleEcho(const uint8_t* bytes, uint16_t count) {
  posix::EndRepeats();
  if (Role == posix::StdoutRole::Line) return;
  if (!ShowsUtf8) posix::Put(STDOUT_FILENO, bytes, count);
  else
    for (uint16_t i = 0; i < count; i++) Echo(bytes[i]);
}

void ConsoleAnswer(const char* text) {
  posix::WriteAll(STDOUT_FILENO, reinterpret_cast<const uint8_t*>(text), static_cast<int>(std::strlen(text)));
  posix::WriteAll(STDOUT_FILENO, reinterpret_cast<const uint8_t*>("\n"), 1);
}

void ConsoleClear() {
  static const uint8_t Clear[] = "\x1b[H\x1b[2J";
  // The size less one leaves out the string's NUL.
  if (StdoutIsTerminal && Role == posix::StdoutRole::Console) posix::Put(STDOUT_FILENO, Clear, sizeof Clear - 1);
}

KeyboardLine ConsoleReadLine(uint8_t* out, uint16_t cap, uint16_t* length) {
  *length = 0;
  posix::FlushOutput();
  // Any byte, even a lone CR, sets any: "abc" and then the end of input is Typed, and an end met
  // at once is Ended.
  for (bool any = false;; any = true) {
    int key = NextKey();
    if (key == -2) return KeyboardLine::Failed;
    if (key == -1) return any ? KeyboardLine::Typed : KeyboardLine::Ended;
    if (key == '\n') return KeyboardLine::Typed;
    if (key == '\r') continue;
    // Bytes past cap are read and dropped up to the line end: with cap 3, "hello" gives "hel".
    if (*length < cap) out[(*length)++] = static_cast<uint8_t>(key);
  }
}


}  // namespace platform
