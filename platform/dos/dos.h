// The DOS program's own calls into DOS and real-mode memory, shared by the platform's files. All of
// this program's segments are one, so a near pointer is a DS:offset address for DOS.
#pragma once
#include <cstdint>

namespace dos {

struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
};

// int 21h. Returns 0, or the DOS error number when the carry flag came back set; an error that a
// critical error (int 24h) made the call fail with is reported as that error.
uint16_t Call(Registers& r);
inline uint16_t Offset(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

// SHARE answers its installation check (int 2Fh, function 1000h).
bool ShareLoaded();
// The start of a console message: text on standard error, escaped as ConsoleMessage's, with no line
// end.
void ConsoleLead(const char* text);

// Reads outside this program's segment (the BIOS data area, the environment).
uint8_t FarByte(uint16_t segment, uint16_t offset);
uint16_t FarWord(uint16_t segment, uint16_t offset);
uint16_t ProgramSegment();
// A routine of this program as a far address (segment in the high word) for a vector.
uint32_t FarAddress(void (*routine)());

// Installs and removes this program's Ctrl-C (23h) and critical-error (24h) handlers.
void HookBreakAndCriticalError();
void UnhookBreakAndCriticalError();

}  // namespace dos

// The assembly routines of start.S and the address they are reached at.
extern "C" {
void ReceiveInterruptEntry();
void BreakEntry();
void CriticalErrorEntry();
// Set by CriticalErrorEntry: a critical error came, with the DI that DOS gave.
extern volatile uint16_t CriticalErrorDi;
extern volatile uint8_t CriticalErrorPending;
}
