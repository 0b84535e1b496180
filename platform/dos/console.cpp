// The local console: the echo through DOS function 2 (standard output, where ANSI.SYS may show the
// caller's colours), the console's own messages on standard error, escaped, as ANSI.SYS would obey
// a sequence in a path or a word of the command line there, the screen cleared through the BIOS only
// when standard output is the screen, and typed lines from standard input, which a board may point
// at a file.
#include "base/sysop_text.h"
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace {

enum : uint16_t { Input = 0, Output = 1, Errors = 2 };
enum : uint16_t { IsDevice = 0x80, IsConsoleOutput = 0x02 };
constexpr uint8_t CR = 13, LF = 10, CtrlZ = 26;

uint16_t Write(uint16_t handle, const void* bytes, uint16_t count) {
  dos::Registers r{.ax = 0x4000, .bx = handle, .cx = count, .dx = dos::Offset(bytes)};
  return dos::Call(r);
}

void WriteText(uint16_t handle, const char* text) {
  uint16_t length = 0;
  while (text[length]) length++;
  Write(handle, text, length);
}

// In parts of a small buffer on the stack, not one of a whole message's escaped form: a write a part,
// not a byte. A write of no bytes would cut a redirected file where it stands.
void WriteEscaped(const char* text) {
  char part[64];
  uint16_t used = 0;
  for (; *text; text++) {
    used += EscapeText(reinterpret_cast<const uint8_t*>(text), 1, part + used, static_cast<uint16_t>(sizeof part - used));
    if (sizeof part - used < 5) {
      Write(Errors, part, used);
      used = 0;
    }
  }
  if (used) Write(Errors, part, used);
}

bool OutputIsTheScreen() {
  dos::Registers r{.ax = 0x4400, .bx = Output};
  return dos::Call(r) == 0 && (r.dx & (IsDevice | IsConsoleOutput)) == (IsDevice | IsConsoleOutput);
}

// Standard input, read a block at a time: -1 at its end, -2 when the read fails.
constinit uint8_t Keys[128];
constinit uint16_t KeysFilled = 0, KeysTaken = 0;
constinit bool AfterCr = false, InputEnded = false;

int NextKey() {
  if (KeysTaken == KeysFilled) {
    dos::Registers r{.ax = 0x3F00, .bx = Input, .cx = sizeof Keys, .dx = dos::Offset(Keys)};
    if (dos::Call(r)) return -2;
    if (r.ax == 0) return -1;
    KeysFilled = r.ax;
    KeysTaken = 0;
  }
  return Keys[KeysTaken++];
}

void BiosVideo(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp" : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx) : : "memory", "cc");
}

}  // namespace

namespace platform {

void ConsoleEcho(uint8_t c) {
  dos::Registers r{.ax = 0x0200, .dx = c};
  dos::Call(r);
}

void ConsoleEcho(const uint8_t* bytes, uint16_t count) {
  for (uint16_t i = 0; i < count; i++) ConsoleEcho(bytes[i]);
}

void ConsoleMessage(const char* text) {
  WriteEscaped(text);
  Write(Errors, "\r\n", 2);
}

void ConsoleFailureNote(uint16_t) {}

void ConsoleAnswer(const char* text) {
  WriteText(Output, text);
  Write(Output, "\r\n", 2);
}

// The whole text screen blanked in grey on black, the cursor home, on the page shown.
void ConsoleClear() {
  if (!OutputIsTheScreen()) return;
  uint16_t columns = dos::FarWord(0x40, 0x4A);
  uint8_t rows = dos::FarByte(0x40, 0x84);  // the last row; 0 on a BIOS that does not keep it
  if (rows == 0) rows = 24;
  uint8_t page = dos::FarByte(0x40, 0x62);
  BiosVideo(0x0600, 0x0700, 0x0000, static_cast<uint16_t>(rows << 8 | (columns - 1)));
  BiosVideo(0x0200, static_cast<uint16_t>(page << 8), 0, 0);
}

// A line ends at CR (an LF right after it belongs to it) or at a bare LF; a Ctrl-Z ends the input.
KeyboardLine ConsoleReadLine(uint8_t* out, uint16_t cap, uint16_t* length) {
  *length = 0;
  for (bool any = false;;) {
    int key = InputEnded ? -1 : NextKey();
    if (key == -2) return KeyboardLine::Failed;
    InputEnded = key == -1 || key == CtrlZ;
    if (InputEnded) return any ? KeyboardLine::Typed : KeyboardLine::Ended;
    bool endOfCr = key == LF && AfterCr;
    AfterCr = key == CR;
    if (endOfCr) continue;
    if (key == CR || key == LF) return KeyboardLine::Typed;
    any = true;
    if (*length < cap) out[(*length)++] = static_cast<uint8_t>(key);
  }
}

}  // namespace platform

void dos::ConsoleLead(const char* text) { WriteEscaped(text); }
