// The PC's hardware primitives, the little that the 8250 line (door/uart8250) runs on: port I/O, the
// BIOS data area and serial service, the interrupt vectors and the interrupt flag. The DOS program gives
// them real instructions; the unit tests give them the simulated PC (tests/sim).
#pragma once
#include <cstdint>

namespace pc {

uint8_t PortRead(uint16_t port);
void PortWrite(uint16_t port, uint8_t value);

// The word at segment 40h, offset: 0 and 2 hold the I/O bases of the first and second serial ports.
uint16_t BiosDataWord(uint16_t offset);
// BIOS interrupt 14h, function 0: initialise serial port dx (0 the first) with the parameter byte al.
void BiosSerialInit(uint8_t al, uint16_t dx);

// Far addresses as segment in the high word, offset in the low word.
uint32_t GetVector(uint8_t number);
void SetVector(uint8_t number, uint32_t address);
// The platform's receive-interrupt entry: it saves the interrupted state, runs Uart8250Interrupt
// and returns from the interrupt.
uint32_t ReceiveEntry();

void DisableInterrupts();
void EnableInterrupts();

}  // namespace pc
