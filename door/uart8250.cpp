// The PC UART line: every register step of opening, sending on, watching and closing the serial port,
// and the receive interrupt routine. Its state is the UART's part of Port, with the port's mask bit and
// FIFO setting as the board had them, which go back at the close.
#include "door/uart8250.h"

#include "door/caller_link.h"
#include "platform/pc_hardware.h"

namespace {

// 8250 registers, as offsets from the base.
enum : uint16_t {
  ReceiverBuffer = 0,      // read
  TransmitterHolding = 0,  // write
  InterruptEnable = 1,
  InterruptIdent = 2,      // read
  FifoControl = 2,         // write
  LineControl = 3,
  ModemControl = 4,
  LineStatus = 5,
  ModemStatus = 6,
};

enum : uint8_t {
  NotAUart = 0xF8,      // interrupt identification bits that an 8250 always reads as 0
  FifoBits = 0xF0,      // interrupt identification: C0h in these is a 16550 with its FIFOs on
  FifosOn = 0xC0,
  FifosBack = 0xC1,     // FIFO control: on, 14-byte trigger, nothing in them thrown away
  DivisorLatch = 0x80,  // line control
  ReceivedData = 0x01,  // interrupt enable: on received data only
  Out2 = 0x08,          // modem control: lets the interrupt through to the 8259
  LineUp = 0x0B,        // modem control: DTR, RTS and OUT2
  HoldingEmpty = 0x20,  // line status
  AllSent = 0x40,       // line status: the shift register empty too
};

enum : uint16_t { PicCommand = 0x20, PicMask = 0x21 };
enum : uint8_t { EndOfInterrupt = 0x20 };

void (*Deliver)(uint8_t byte) = nullptr;

uint16_t BiosPortBase(int16_t index) { return pc::BiosDataWord(index == 2 ? 2 : 0); }

uint8_t Read(uint16_t reg) { return pc::PortRead(Port.UartBase + reg); }
void Write(uint16_t reg, uint8_t value) { pc::PortWrite(Port.UartBase + reg, value); }

uint8_t IrqVector() { return static_cast<uint8_t>(Port.UartIrq + 8); }
uint8_t IrqBit() { return static_cast<uint8_t>(1 << Port.UartIrq); }

bool Present(int16_t index) { return BiosPortBase(index) != 0; }

bool AllSentOut() { return Read(LineStatus) & AllSent; }

// Turning the FIFOs on clears the transmitter, so the last byte sent goes out first, within the
// handshake's bound.
void PutFifosBack() {
  if (!Port.FifosWereOn) return;
  (void)WaitForLine(AllSentOut);
  Write(FifoControl, FifosBack);
}

// A 16550 with its FIFOs on is tested again with them off. An absent port reads all bits set and is
// never written to; a port that does not answer is left as it was.
bool Answers(int16_t index) {
  Port.UartBase = BiosPortBase(index);
  uint8_t ident = Read(InterruptIdent);
  Port.FifosWereOn = (ident & FifoBits) == FifosOn;
  if (Port.FifosWereOn) {
    Write(FifoControl, 0);
    ident = Read(InterruptIdent);
  }
  bool answers = (ident & NotAUart) == 0;
  if (!answers) PutFifosBack();
  return answers;
}

void Open(int16_t index, uint8_t parameters, void (*receive)(uint8_t)) {
  Port.UartBase = BiosPortBase(index);
  Port.UartIrq = static_cast<int16_t>((Port.UartBase >> 8) + 1);
  Deliver = receive;
  pc::BiosSerialInit(parameters, static_cast<uint16_t>(index - 1));
  Port.SavedVector = pc::GetVector(IrqVector());
  pc::SetVector(IrqVector(), pc::ReceiveEntry());
  pc::DisableInterrupts();
  Write(LineControl, Read(LineControl) & ~DivisorLatch);
  // Reading them clears a pending line status and a stale received byte.
  Read(LineStatus);
  Read(ReceiverBuffer);
  // The mask is the whole machine's: only this port's bit changes.
  uint8_t mask = pc::PortRead(PicMask);
  Port.MaskBitBefore = mask & IrqBit();
  pc::PortWrite(PicMask, mask & ~IrqBit());
  Write(InterruptEnable, ReceivedData);
  Write(ModemControl, Read(ModemControl) | Out2);  // DTR and RTS stay as the board left them
  pc::EnableInterrupts();
}

void RaiseControl() { Write(ModemControl, LineUp); }
// Its CTS and DCD bits are platform::ClearToSend and CarrierDetect.
uint8_t ModemStatusLines() { return Read(ModemStatus); }
bool TransmitterReady() { return Read(LineStatus) & HoldingEmpty; }

void Send(uint8_t byte) {
  pc::DisableInterrupts();
  Write(TransmitterHolding, byte);
  pc::EnableInterrupts();
}

// Every byte has its own write of the modem control register and its own status reads.
uint16_t NoneAtOnce(const uint8_t*, uint16_t) { return 0; }

void SetMaskBit(uint8_t bit) {
  pc::DisableInterrupts();
  pc::PortWrite(PicMask, (pc::PortRead(PicMask) & ~IrqBit()) | bit);
  pc::EnableInterrupts();
}

// The UART's registers but the FIFOs stay as they are, so the modem keeps the call for the board.
// The IRQ is masked while the vector changes back and unmasked again only when the board had it so:
// the UART still interrupts, into whatever vector is in place.
void Close() {
  PutFifosBack();
  SetMaskBit(IrqBit());
  pc::SetVector(IrqVector(), Port.SavedVector);
  SetMaskBit(Port.MaskBitBefore);
}

}  // namespace

constinit const platform::Line Uart8250Line = {
    .present = Present,
    .answers = Answers,
    .open = Open,
    .raiseControl = RaiseControl,
    .modemStatus = ModemStatusLines,
    .transmitterReady = TransmitterReady,
    .send = Send,
    .sendAtOnce = NoneAtOnce,
    .close = Close,
};

// Interrupts go back on at once so that the timer and keyboard are served meanwhile; the 8259 keeps
// this IRQ from coming again until the end of interrupt, given last with interrupts off.
void Uart8250Interrupt() {
  pc::EnableInterrupts();
  Deliver(Read(ReceiverBuffer));
  pc::DisableInterrupts();
  pc::PortWrite(PicCommand, EndOfInterrupt);
}
