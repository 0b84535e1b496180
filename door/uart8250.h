// The PC UART line: platform::Line over an 8250-family UART, the 8259 interrupt controller, the BIOS
// data area and serial service, and the port's interrupt vector, all through platform/pc_hardware.h.
// The DOS program makes it the machine's line; the tests run it on the simulated PC.
#pragma once
#include "platform/platform.h"

extern const platform::Line Uart8250Line;

// The body of the receive interrupt routine, run by the platform's entry on the port's IRQ: one byte
// from the receiver buffer into the ring, then the end of interrupt. The entry is assembly
// (platform/dos/start.S), so the routine has a C name.
extern "C" void Uart8250Interrupt();
