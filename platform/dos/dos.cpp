// int 21h, far reads and the vectors 23h and 24h; see dos.h.
#include "platform/dos/dos.h"

#include "platform/dos/critical_error.h"
#include "platform/pc_hardware.h"

namespace {

enum : uint8_t { BreakVector = 0x23, CriticalErrorVector = 0x24 };

constinit uint32_t SavedBreak = 0;
constinit uint32_t SavedCriticalError = 0;
constinit bool Hooked = false;

}  // namespace

namespace dos {

uint16_t Call(Registers& r) {
  // Cleared before each call, so that a critical error during an earlier call is not taken for the
  // reason this one failed.
  CriticalErrorPending = 0;
  bool carry;
  asm volatile("int $0x21"
               : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di)
               :
               : "memory");
  return CallResult(carry, r.ax, CriticalErrorPending != 0, CriticalErrorDi);
}

bool ShareLoaded() {
  uint16_t ax = 0x1000;
  asm volatile("int $0x2f" : "+a"(ax) : : "cc");
  return static_cast<uint8_t>(ax) == 0xFF;
}

uint8_t FarByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  // FS holds the foreign segment for this one read and then gets its old value back; DS and ES
  // stay on the program's own segment throughout.
  asm volatile("pushw %%fs\n\tmovw %w1, %%fs\n\tmovb %%fs:(%k2), %0\n\tpopw %%fs"
               : "=q"(value)
               : "r"(segment), "r"(static_cast<uint32_t>(offset)));
  return value;
}

uint16_t FarWord(uint16_t segment, uint16_t offset) {
  // Low byte first: bytes 34h 12h give 1234h. The cast makes the second offset wrap from FFFFh to
  // 0 within the segment.
  return static_cast<uint16_t>(FarByte(segment, offset) | FarByte(segment, static_cast<uint16_t>(offset + 1)) << 8);
}

uint16_t ProgramSegment() {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

uint32_t FarAddress(void (*routine)()) {
  return static_cast<uint32_t>(ProgramSegment()) << 16 | static_cast<uint16_t>(reinterpret_cast<uintptr_t>(routine));
}

void HookBreakAndCriticalError() {
  SavedBreak = pc::GetVector(BreakVector);
  SavedCriticalError = pc::GetVector(CriticalErrorVector);
  // Set only after both old vectors are saved and before either is changed, so an unhook from here
  // on has real addresses to restore.
  Hooked = true;
  pc::SetVector(BreakVector, FarAddress(BreakEntry));
  pc::SetVector(CriticalErrorVector, FarAddress(CriticalErrorEntry));
}

void UnhookBreakAndCriticalError() {
  // Exit comes here even when DosMain refuses an old DOS before hooking; the saved vectors are
  // then still 0 and must not be installed.
  if (!Hooked) return;
  pc::SetVector(BreakVector, SavedBreak);
  pc::SetVector(CriticalErrorVector, SavedCriticalError);
  Hooked = false;
}

}  // namespace dos
