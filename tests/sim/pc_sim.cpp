// The simulated PC; see pc_sim.h.
#include "tests/sim/pc_sim.h"

#include <iomanip>

#include "door/uart8250.h"
#include "platform/pc_hardware.h"

namespace sim {

// Plays the hardware for the line code: the functions in namespace pc act on the one shared ThePc
// and log port, vector, BIOS init and interrupt flag accesses there. A test calls Reset, sets
// registers and flags, runs the code and looks at the state and the log. Arrive works from the
// other side, putting a byte into a UART and calling Uart8250Interrupt if nothing blocks the
// interrupt.
Pc ThePc;

namespace {

constexpr uint16_t PicCommand = 0x20, PicMask = 0x21;

void Log(Access::Kind kind, uint16_t where, uint32_t value) {
  ThePc.log.push_back({kind, where, value, ThePc.interruptsOn});
}

// Each UART answers on eight ports from its base, so with a base of 3F8h port 3FDh is register 5.
// When no UART has the port, reg is left alone.
Uart* UartAt(uint16_t port, uint16_t* reg) {
  for (Uart& uart : ThePc.uarts)
    if (port >= uart.base && port < uart.base + 8) {
      *reg = port - uart.base;
      return &uart;
    }
  return nullptr;
}

uint8_t ReadRegister(Uart& uart, uint16_t reg) {
  uart.reads[reg]++;
  // With bit 7 of the line control register set, offsets 0 and 1 are the divisor's low and high
  // bytes.
  bool latch = uart.lcr & 0x80;
  switch (reg) {
    case Rbr: return latch ? uart.divisor & 0xFF : uart.rbr;
    case Ier: return latch ? uart.divisor >> 8 : uart.ier;
    case Iir: return uart.iir;
    case Lcr: return uart.lcr;
    case Mcr: return uart.mcr;
    case Lsr: return uart.lsr;
    case Msr: return uart.msr;
    default: return 0;
  }
}

void WriteRegister(Uart& uart, uint16_t reg, uint8_t value) {
  uart.writes[reg]++;
  bool latch = uart.lcr & 0x80;
  switch (reg) {
    case Rbr:
      if (latch) uart.divisor = (uart.divisor & 0xFF00) | value;
      else uart.sent.push_back(static_cast<char>(value));
      break;
    case Ier:
      if (latch) uart.divisor = static_cast<uint16_t>((uart.divisor & 0x00FF) | value << 8);
      else uart.ier = value;
      break;
    case Iir:
      // A write to this offset reaches the FIFO control register: 01h turns an IIR of 01h into
      // C1h, and 00h turns it back.
      if (uart.fifos) uart.iir = static_cast<uint8_t>((uart.iir & 0x0F) | (value & 0x01 ? 0xC0 : 0));
      break;
    case Lcr: uart.lcr = value; break;
    case Mcr: uart.mcr = value; break;
    default: break;  // the read-only status registers
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Access& access) {
  // Indexed by Access::Kind, so the order must follow that enum.
  static const char* const names[] = {"in", "out", "bios-init", "get-vector", "set-vector", "cli", "sti"};
  out << names[access.kind] << std::hex << std::uppercase << " " << access.where << "h " << access.value << "h"
      << std::dec << (access.interruptsOn ? " (IF on)" : " (IF off)");
  return out;
}

void Pc::SetBiosWord(uint16_t offset, uint16_t value) {
  biosData[offset] = value & 0xFF;
  biosData[offset + 1] = value >> 8;
}

void Reset() {
  ThePc = Pc{};
  ThePc.uarts[0].base = 0x3F8;
  ThePc.uarts[1].base = 0x2F8;
  ThePc.SetBiosWord(0, 0x3F8);
  ThePc.SetBiosWord(2, 0x2F8);
  // Each vector gets a different address, so a handler put back in the wrong slot shows.
  for (uint32_t n = 0; n < 256; n++) ThePc.vectors[n] = 0xF000'FF00 + n;
}

Uart& Com1() { return ThePc.uarts[0]; }
Uart& Com2() { return ThePc.uarts[1]; }
// 3F8h gives 3 + 1 = 4, and 2F8h gives 2 + 1 = 3.
int IrqOf(const Uart& uart) { return (uart.base >> 8) + 1; }

bool Arrive(Uart& uart, uint8_t byte) {
  uart.rbr = byte;
  uint8_t bit = static_cast<uint8_t>(1 << IrqOf(uart));
  bool raised = (uart.ier & 0x01) && (uart.mcr & 0x08);
  bool passed = !(ThePc.picMask & bit) && !(ThePc.inService & bit);
  // IRQ 0 to 7 sit at vectors 8 to 15, so IRQ 4 uses vector 0Ch.
  bool taken = ThePc.interruptsOn && ThePc.vectors[IrqOf(uart) + 8] == ReceiveEntryAddress;
  if (!raised || !passed || !taken) return false;
  // The bit stays until a write of 20h to port 20h clears it; until then a further byte on this
  // line only waits.
  ThePc.inService |= bit;
  ThePc.interruptsOn = false;
  Uart8250Interrupt();
  ThePc.interruptsOn = true;
  return true;
}

}  // namespace sim

namespace pc {

uint8_t PortRead(uint16_t port) {
  if (sim::ThePc.beforeRead) sim::ThePc.beforeRead(port);
  uint16_t reg = 0;
  uint8_t value = 0xFF;  // nothing answers: the bus floats high
  if (port == sim::PicMask) value = sim::ThePc.picMask;
  else if (sim::Uart* uart = sim::UartAt(port, &reg)) value = sim::ReadRegister(*uart, reg);
  sim::Log(sim::Access::In, port, value);
  return value;
}

void PortWrite(uint16_t port, uint8_t value) {
  uint16_t reg = 0;
  // Writing 20h to the command port ends one interrupt: x & (x - 1) drops the lowest set bit, so
  // 18h becomes 10h, and 0 stays 0.
  if (port == sim::PicMask) sim::ThePc.picMask = value;
  else if (port == sim::PicCommand && value == 0x20) sim::ThePc.inService &= sim::ThePc.inService - 1;
  else if (sim::Uart* uart = sim::UartAt(port, &reg)) sim::WriteRegister(*uart, reg, value);
  sim::Log(sim::Access::Out, port, value);
}

uint16_t BiosDataWord(uint16_t offset) {
  return static_cast<uint16_t>(sim::ThePc.biosData[offset] | sim::ThePc.biosData[offset + 1] << 8);
}

// As the BIOS does: the speed of bits 7-5 into the divisor, the frame of bits 4-0 into the line
// control register.
void BiosSerialInit(uint8_t al, uint16_t dx) {
  static constexpr uint16_t Divisors[8] = {1047, 768, 384, 192, 96, 48, 24, 12};
  sim::ThePc.biosInits.push_back({al, dx});
  sim::Log(sim::Access::BiosInit, dx, al);
  if (dx > 1) return;
  // For an AL of E3h the top bits give index 7 and divisor 12, which is 9600 baud, and the line
  // control register gets 03h.
  sim::ThePc.uarts[dx].divisor = Divisors[al >> 5];
  sim::ThePc.uarts[dx].lcr = al & 0x1F;
}

uint32_t GetVector(uint8_t number) {
  sim::Log(sim::Access::GetVector, number, sim::ThePc.vectors[number]);
  return sim::ThePc.vectors[number];
}

void SetVector(uint8_t number, uint32_t address) {
  sim::ThePc.vectors[number] = address;
  sim::Log(sim::Access::SetVector, number, address);
}

uint32_t ReceiveEntry() { return sim::ReceiveEntryAddress; }

void DisableInterrupts() {
  sim::ThePc.interruptsOn = false;
  sim::Log(sim::Access::Cli, 0, 0);
}

void EnableInterrupts() {
  sim::ThePc.interruptsOn = true;
  sim::Log(sim::Access::Sti, 0, 0);
}

}  // namespace pc
