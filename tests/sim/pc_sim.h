// The simulated PC under the 8250 line: two UARTs (a 16550 with FIFOs if a test says so) whose status
// bits a test sets, the 8259's mask and in-service bits, the BIOS data area and serial service, the
// interrupt vector table and the interrupt flag. It implements platform/pc_hardware.h and logs every
// access in order, with the interrupt flag.
#pragma once
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace sim {

// 8250 register offsets, for Uart::reads and Uart::writes.
enum Register { Rbr = 0, Ier = 1, Iir = 2, Lcr = 3, Mcr = 4, Lsr = 5, Msr = 6, Scr = 7 };

struct Uart {
  uint16_t base = 0;
  uint8_t rbr = 0;
  uint8_t ier = 0;
  uint8_t iir = 0x01;  // no interrupt pending
  uint8_t lcr = 0x03;
  uint8_t mcr = 0x03;  // DTR and RTS on, as a board leaves them
  uint8_t lsr = 0x60;  // transmitter empty
  uint8_t msr = 0xB0;  // DCD, DSR and CTS on
  uint16_t divisor = 12;
  // A 16550: the FIFO control register's bit 0 turns its FIFOs on, which IIR bits 6-7 then show.
  bool fifos = false;
  int reads[8] = {};
  int writes[8] = {};
  std::string sent;  // every byte written to the transmitter holding register
};

// One access to the hardware. interruptsOn is the interrupt flag as the access left it.
struct Access {
  enum Kind : uint8_t { In, Out, BiosInit, GetVector, SetVector, Cli, Sti } kind;
  uint16_t where = 0;  // port, DX of a BIOS init, or vector number
  uint32_t value = 0;  // byte read or written, AL of a BIOS init, or far address
  bool interruptsOn = true;
  bool operator==(const Access&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Access& access);

struct BiosInitCall {
  uint8_t al;
  uint16_t dx;
  bool operator==(const BiosInitCall&) const = default;
};

// Where the platform's receive entry is; a vector holding it reaches Uart8250Interrupt.
inline constexpr uint32_t ReceiveEntryAddress = 0x1234'0056;

struct Pc {
  Uart uarts[2];
  uint8_t biosData[256] = {};  // segment 40h
  uint8_t picMask = 0xB8;
  uint8_t inService = 0;
  uint32_t vectors[256] = {};
  bool interruptsOn = true;
  std::vector<BiosInitCall> biosInits;
  std::vector<Access> log;
  // Runs before every port read, so that a test can change a status bit at a chosen read.
  std::function<void(uint16_t port)> beforeRead;

  void SetBiosWord(uint16_t offset, uint16_t value);
};

extern Pc ThePc;

// Two serial ports at 3F8h (IRQ 4) and 2F8h (IRQ 3) listed in the BIOS data area, each vector
// holding an address of its own, interrupts on, nothing logged.
void Reset();

Uart& Com1();
Uart& Com2();
int IrqOf(const Uart& uart);

// A byte arrives at the UART. When the UART interrupts on received data (IER bit 0, OUT2), the 8259
// lets its IRQ through (unmasked, not in service), the CPU takes interrupts and the vector is the
// receive entry, the routine runs as the CPU would run it (interrupts off on entry, the flag back
// afterwards) and the result is true. Otherwise the byte just waits in the receiver buffer.
bool Arrive(Uart& uart, uint8_t byte);

}  // namespace sim
