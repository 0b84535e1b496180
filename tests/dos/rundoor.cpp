// RUNDOOR.COM: runs PHONEDOR.COM in DOSBox as a board would, and writes down what a test needs to know.
// Its own files are on drive D: (the door's node is the current drive). It points standard input,
// output and error at D:\KEYS, D:\ECHO and D:\MESSAGE, has the modem on the first port answer the
// caller (unless started as "RUNDOOR L", a local call; D:\READY says when to dial), runs D:\PHONEDOR.COM with the rest of its own
// command line ("RUNDOOR C --help": a call, the door started as "PHONEDOR --help"), and writes D:\STATUS:
// the door's exit status, whether IRQ 4's vector and the 8259 mask are as before, whether the first
// port's FIFOs are on, its divisor, line control, interrupt enable and modem control registers before
// and after the door, and the lowest stack offset the door used. For that last one the free memory
// is filled with a pattern before the door runs; the part of the door's stack that still holds it
// was never touched. More letters in the first word set the machine up as some boards leave it: U
// IRQ 4 unmasked, on a routine of RUNDOOR's own that only ends the interrupt; F the first port's
// FIFOs on; M too little memory left for the door.
#include "platform/dos/dos.h"
#include "platform/pc_hardware.h"
#include "platform/platform.h"

// Written by name from the exec's assembly, which the whole-program optimiser cannot see: kept.
extern "C" {
[[gnu::used]] constinit uint16_t ExecError = 0;
[[gnu::used]] constinit uint8_t ExecFailed = 0;
void BoardIrq4();
}

// The board's own IRQ 4 routine: the end of interrupt, nothing else.
asm(".section .text.BoardIrq4, \"ax\"\n"
    "BoardIrq4:\n\tpushw %ax\n\tmovb $0x20, %al\n\toutb %al, $0x20\n\tpopw %ax\n\tiretw\n\t.previous");

namespace {

enum : uint16_t {
  Com1 = 0x3F8,
  InterruptEnable = 1,
  InterruptIdent = 2,
  FifoControl = 2,
  LineControl = 3,
  ModemControl = 4,
  LineStatus = 5,
  ModemStatus = 6,
  PicMask = 0x21
};
enum : uint8_t { Irq4Vector = 0x0C, Irq4 = 0x10, DcdOn = 0x80, DataReady = 0x01, TransmitterIdle = 0x40 };
enum : uint8_t { FifosOn = 0xC1, FifosShown = 0xC0 };
// What is left for the door under M: room for its image, not for its data and stack.
constexpr uint16_t LeftForTheDoor = 0x700;
constexpr uint8_t Pattern = 0xA5;
constexpr uint16_t FilledParagraphs = 0x1800;  // 96 KB: the door's whole segment and more

void FarPoke(uint16_t segment, uint16_t offset, uint8_t value) {
  asm volatile("pushw %%fs\n\tmovw %w0, %%fs\n\tmovb %b2, %%fs:(%k1)\n\tpopw %%fs"
               :
               : "r"(segment), "r"(static_cast<uint32_t>(offset)), "q"(value)
               : "memory");
}

uint16_t Call(uint16_t ax, uint16_t bx = 0, uint16_t dx = 0, uint16_t* result = nullptr) {
  dos::Registers r{.ax = ax, .bx = bx, .dx = dx};
  uint16_t error = dos::Call(r);
  if (result) *result = r.ax;
  return error;
}

// Frees a memory block (49h), or resizes it to bx paragraphs (4Ah): ES is the block's segment.
void ChangeBlock(uint16_t ax, uint16_t segment, uint16_t bx = 0) {
  asm volatile("pushw %%es\n\tmovw %w2, %%es\n\tint $0x21\n\tpopw %%es"
               : "+a"(ax), "+b"(bx)
               : "r"(segment)
               : "memory", "cc");
}
void FreeBlock(uint16_t segment) { ChangeBlock(0x4900, segment); }

// The largest free block, allocated: its segment and size in paragraphs.
uint16_t AllocateLargest(uint16_t* paragraphs) {
  dos::Registers r{.ax = 0x4800, .bx = 0xFFFF};
  dos::Call(r);
  *paragraphs = r.bx;
  uint16_t segment = 0;
  Call(0x4800, r.bx, 0, &segment);
  return segment;
}

void FillFreeMemory() {
  uint16_t paragraphs;
  uint16_t segment = AllocateLargest(&paragraphs);
  if (paragraphs > FilledParagraphs) paragraphs = FilledParagraphs;
  for (uint16_t p = 0; p < paragraphs; p++)
    for (uint16_t i = 0; i < 16; i++) FarPoke(static_cast<uint16_t>(segment + p), i, Pattern);
  FreeBlock(segment);
}

// The door's PSP in the memory it left: the paragraph that starts with int 20h and names this
// program as its parent. Then the first long run of the pattern above its image is the stack's
// untouched part, and where it ends is the lowest the stack went.
uint16_t LowestStackOffset() {
  uint16_t paragraphs;
  uint16_t segment = AllocateLargest(&paragraphs);
  uint16_t self = dos::ProgramSegment();
  for (uint16_t p = segment; p < segment + FilledParagraphs; p++) {
    if (dos::FarWord(p, 0) != 0x20CD || dos::FarWord(p, 0x16) != self) continue;
    uint32_t offset = 0x100;
    for (uint16_t run = 0; offset < 0xFFFF; offset++) {
      bool pattern = dos::FarByte(p, static_cast<uint16_t>(offset)) == Pattern;
      if (run >= 32 && !pattern) return static_cast<uint16_t>(offset);
      run = pattern ? run + 1 : 0;
    }
  }
  return 0;
}

void WaitTicks(uint16_t ticks) {
  uint16_t start = dos::FarWord(0x40, 0x6C);
  while (static_cast<uint16_t>(dos::FarWord(0x40, 0x6C) - start) < ticks) {
  }
}

void Send(const char* text) {
  for (; *text; text++) {
    while (!(pc::PortRead(Com1 + LineStatus) & 0x20)) {
    }
    pc::PortWrite(Com1, static_cast<uint8_t>(*text));
  }
}

// The modem hands its words over one byte at a time: read until none has come for half a second.
void DrainUntilQuiet() {
  for (uint16_t quiet = dos::FarWord(0x40, 0x6C); static_cast<uint16_t>(dos::FarWord(0x40, 0x6C) - quiet) < 9;)
    if (pc::PortRead(Com1 + LineStatus) & DataReady) {
      pc::PortRead(Com1);
      quiet = dos::FarWord(0x40, 0x6C);
    }
}

// DTR and RTS up, as a board leaves them; the modem answers the first ring. D:\READY tells the
// caller to dial: the modem hangs up at once on a call that comes while DTR is still down. The
// modem's own words ("CONNECT ...") are read away, so that the door's first byte is the caller's.
bool WaitForCaller() {
  pc::PortWrite(Com1 + ModemControl, 0x03);
  Send("ATE0S0=1\r");
  platform::FileHandle ready;
  if (platform::FileCreate("D:\\READY", &ready) == 0) (void)platform::FileClose(ready);
  for (uint16_t tick = 0; tick < 18 * 30; tick++) {
    if (pc::PortRead(Com1 + ModemStatus) & DcdOn) {
      DrainUntilQuiet();
      return true;
    }
    WaitTicks(1);
  }
  return false;
}

void PointHandle(uint16_t handle, const char* name, bool create) {
  uint16_t opened = 0;
  if (Call(create ? 0x3C00 : 0x3D00, 0, dos::Offset(name), &opened)) return;
  dos::Registers r{.ax = 0x4600, .bx = opened, .cx = handle};
  dos::Call(r);
  Call(0x3E00, opened);
}

struct ExecBlock {
  uint16_t environment;
  uint16_t tailOffset, tailSegment;
  uint16_t fcb1Offset, fcb1Segment;
  uint16_t fcb2Offset, fcb2Segment;
} __attribute__((packed));

// RUNDOOR's own command tail: a length byte at 80h, then the text up to a CR.
uint8_t TailByte(uint16_t at) { return dos::FarByte(dos::ProgramSegment(), static_cast<uint16_t>(0x81 + at)); }

// The door's command tail, as DOS passes one: its length, the text, a CR.
constinit char DoorTail[128] = {};

// The letters of RUNDOOR's first word.
struct Board {
  bool local = false, unmasked = false, fifos = false, littleMemory = false;
};

// Reads RUNDOOR's tail: its first word says the call and the board's machine, and the rest, blanks
// and all, becomes the door's tail.
Board SplitTail() {
  uint16_t size = dos::FarByte(dos::ProgramSegment(), 0x80);
  if (size > sizeof DoorTail - 2) size = sizeof DoorTail - 2;
  uint16_t at = 0;
  while (at < size && TailByte(at) == ' ') at++;
  Board board;
  for (; at < size && TailByte(at) != ' ' && TailByte(at) != '\r'; at++) {
    uint8_t letter = TailByte(at);
    board.local |= letter == 'L';
    board.unmasked |= letter == 'U';
    board.fifos |= letter == 'F';
    board.littleMemory |= letter == 'M';
  }
  uint16_t length = 0;
  for (; at < size && TailByte(at) != '\r'; at++) DoorTail[1 + length++] = static_cast<char>(TailByte(at));
  DoorTail[0] = static_cast<char>(length);
  DoorTail[1 + length] = '\r';
  return board;
}

// The largest free block taken, but for what is left for the door; 0 when nothing was taken.
uint16_t TakeMemory(bool take) {
  if (!take) return 0;
  uint16_t paragraphs;
  uint16_t segment = AllocateLargest(&paragraphs);
  ChangeBlock(0x4A00, segment, static_cast<uint16_t>(paragraphs - LeftForTheDoor));
  return segment;
}

// DOS may keep no register but CS:IP and SS:SP across an exec: all are saved on the stack.
uint16_t RunDoor() {
  static const char name[] = "D:\\PHONEDOR.COM";
  static ExecBlock block;
  uint16_t self = dos::ProgramSegment();
  block = {0, dos::Offset(DoorTail), self, 0x5C, self, 0x6C, self};
  asm volatile(
      "pushal\n\tpushw %%ds\n\tpushw %%es\n\tint $0x21\n\tpopw %%es\n\tpopw %%ds\n\t"
      "movw %%ax, %%cs:ExecError\n\tsetc %%cs:ExecFailed\n\tpopal"
      :
      : "a"(static_cast<uint16_t>(0x4B00)), "d"(dos::Offset(name)), "b"(dos::Offset(&block))
      : "memory", "cc");
  if (ExecFailed) return static_cast<uint16_t>(0x1000 | ExecError);
  uint16_t status = 0;
  Call(0x4D00, 0, 0, &status);
  return status;
}

char* Decimal(char* out, uint16_t value) {
  char digits[6];
  int n = 0;
  do digits[n++] = static_cast<char>('0' + value % 10);
  while (value /= 10);
  while (n) *out++ = digits[--n];
  return out;
}

char* Text(char* out, const char* text) {
  while (*text) *out++ = *text++;
  return out;
}

char* Hex(char* out, uint8_t value) {
  *out++ = "0123456789ABCDEF"[value >> 4];
  *out++ = "0123456789ABCDEF"[value & 15];
  return out;
}

// The first port's divisor (its high byte first), line control, interrupt enable and modem control
// registers, as hexadecimal bytes with a blank between them.
struct PortRegisters {
  char text[15];
};
PortRegisters ReadPort() {
  pc::DisableInterrupts();
  uint8_t lineControl = pc::PortRead(Com1 + LineControl);
  pc::PortWrite(Com1 + LineControl, lineControl | 0x80);
  uint8_t values[5] = {pc::PortRead(Com1 + 1), pc::PortRead(Com1), lineControl, 0, 0};
  pc::PortWrite(Com1 + LineControl, lineControl & 0x7F);
  values[3] = pc::PortRead(Com1 + InterruptEnable);
  values[4] = pc::PortRead(Com1 + ModemControl);
  pc::PortWrite(Com1 + LineControl, lineControl);
  pc::EnableInterrupts();
  PortRegisters registers = {};
  char* p = registers.text;
  for (uint8_t value : values) {
    if (p != registers.text) *p++ = ' ';
    p = Hex(p, value);
  }
  return registers;
}

void WriteStatus(uint16_t status, bool sameVector, bool sameMask, bool masked, bool fifos, const PortRegisters& before,
                 const PortRegisters& after, uint16_t lowestStack) {
  char report[224];
  char* p = Text(report, "status=");
  p = Decimal(p, status);
  p = Text(p, sameVector ? "\r\nvector=same" : "\r\nvector=changed");
  p = Text(p, sameMask ? "\r\nmask=same" : "\r\nmask=changed");
  p = Text(p, masked ? "\r\nirq4=masked" : "\r\nirq4=unmasked");
  p = Text(p, fifos ? "\r\nfifos=on" : "\r\nfifos=off");
  p = Text(p, "\r\nport_before=");
  p = Text(p, before.text);
  p = Text(p, "\r\nport_after=");
  p = Text(p, after.text);
  p = Text(p, "\r\nstack_low=");
  p = Decimal(p, lowestStack);
  p = Text(p, "\r\n");
  platform::FileHandle file;
  if (platform::FileCreate("D:\\STATUS", &file)) return;
  (void)platform::FileWrite(file, reinterpret_cast<const uint8_t*>(report), static_cast<uint16_t>(p - report));
  (void)platform::FileClose(file);
}

}  // namespace

extern "C" [[noreturn]] void DosMain() {
  Board board = SplitTail();
  uint32_t biosVector = pc::GetVector(Irq4Vector);
  uint8_t biosMask = pc::PortRead(PicMask);
  if (board.unmasked) {
    pc::SetVector(Irq4Vector, dos::FarAddress(BoardIrq4));
    pc::PortWrite(PicMask, biosMask & ~Irq4);
  }
  if (board.fifos) pc::PortWrite(Com1 + FifoControl, FifosOn);
  uint32_t vector = pc::GetVector(Irq4Vector);
  uint8_t mask = pc::PortRead(PicMask);
  if (!board.local && !WaitForCaller()) {
    WriteStatus(0xFFFF, true, true, true, false, ReadPort(), ReadPort(), 0);
    platform::Exit(1);
  }
  PointHandle(0, "D:\\KEYS", false);
  PointHandle(1, "D:\\ECHO", true);
  PointHandle(2, "D:\\MESSAGE", true);
  FillFreeMemory();
  uint16_t taken = TakeMemory(board.littleMemory);
  const PortRegisters before = ReadPort();
  uint16_t status = RunDoor();
  if (taken) FreeBlock(taken);
  uint16_t lowestStack = LowestStackOffset();
  uint8_t maskAfter = pc::PortRead(PicMask);
  bool fifos = (pc::PortRead(Com1 + InterruptIdent) & FifosShown) == FifosShown;
  WriteStatus(status, pc::GetVector(Irq4Vector) == vector, maskAfter == mask, maskAfter & Irq4, fifos, before, ReadPort(),
              lowestStack);
  pc::PortWrite(PicMask, static_cast<uint8_t>((maskAfter & ~Irq4) | (biosMask & Irq4)));
  pc::SetVector(Irq4Vector, biosVector);
  // What the UART still holds goes out before DOSBox ends.
  while (!(pc::PortRead(Com1 + LineStatus) & TransmitterIdle)) {
  }
  WaitTicks(5);
  platform::Exit(static_cast<uint8_t>(status));
}
