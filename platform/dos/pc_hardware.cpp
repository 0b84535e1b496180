// The PC primitives with real instructions, and the machine's line: the 8250 through them.
#include "platform/pc_hardware.h"

#include "door/uart8250.h"
#include "platform/dos/dos.h"

namespace pc {

uint8_t PortRead(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
  return value;
}

void PortWrite(uint16_t port, uint8_t value) { asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port)); }

uint16_t BiosDataWord(uint16_t offset) { return dos::FarWord(0x40, offset); }

void BiosSerialInit(uint8_t al, uint16_t dx) {
  uint16_t ax = al;
  // The BIOS returns its status in AX, so AX is declared as changed although the value is dropped.
  asm volatile("int $0x14" : "+a"(ax) : "d"(dx) : "memory", "cc");
}

uint32_t GetVector(uint8_t number) {
  uint16_t segment, offset;
  // DOS answers in ES:BX. ES is saved around the call because the compiled code expects it to keep
  // the program's segment, and Registers has no field for it, so dos::Call cannot serve here.
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
               : "=r"(segment), "=b"(offset)
               : "a"(static_cast<uint16_t>(0x3500 | number))
               : "memory", "cc");
  // Segment high, offset low, the form FarAddress also builds, so a saved vector can go back
  // through SetVector unchanged.
  return static_cast<uint32_t>(segment) << 16 | offset;
}

void SetVector(uint8_t number, uint32_t address) {
  // DOS takes the new address in DS:DX, so DS leaves the program's segment just for the interrupt.
  asm volatile("pushw %%ds\n\tmovw %w2, %%ds\n\tint $0x21\n\tpopw %%ds"
               :
               : "a"(static_cast<uint16_t>(0x2500 | number)), "d"(static_cast<uint16_t>(address)),
                 "r"(static_cast<uint16_t>(address >> 16))
               : "memory", "cc");
}

uint32_t ReceiveEntry() { return dos::FarAddress(ReceiveInterruptEntry); }

void DisableInterrupts() { asm volatile("cli" ::: "memory"); }
void EnableInterrupts() { asm volatile("sti" ::: "memory"); }

}  // namespace pc

const platform::Line& platform::MachineLine() { return Uart8250Line; }
