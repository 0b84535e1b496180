// The PC UART line: every register step of opening, sending on, watching and closing the serial port,
// and the receive interrupt routine. What the open finds of the board's (the interrupt vector, the
// port's mask bit, the FIFOs, the divisor and the line, interrupt and modem control registers) goes
// back at the close, so that the board has its port as it left it; only DTR and RTS stay up after a
// remote call, so that the modem keeps the call.
#include "door/uart8250.h"

#include "door/caller_link.h"
#include "platform/pc_hardware.h"

namespace {

// 8250 registers, as offsets from the base.
enum : uint16_t {
  ReceiverBuffer = 0,      // read
  TransmitterHolding = 0,  // write
  DivisorLow = 0,          // with the divisor latch selected
  InterruptEnable = 1,
  DivisorHigh = 1,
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
  DtrRts = 0x03,        // modem control
  Out2 = 0x08,          // modem control: lets the interrupt through to the 8259
  LineUp = 0x0B,        // modem control: DTR, RTS and OUT2
  HoldingEmpty = 0x20,  // line status
  AllSent = 0x40,       // line status: the shift register empty too
};

enum : uint16_t { PicCommand = 0x20, PicMask = 0x21 };
enum : uint8_t { EndOfInterrupt = 0x20 };

struct RegisterWrite {
  uint8_t reg;
  uint8_t value;
};
// The board's settings as the close writes them back, in this order.
enum : uint8_t { EnableBack, LatchOn, DivisorLowBack, DivisorHighBack, LineControlBack, ModemControlBack, SettingsBack };

// Where the UART is, its IRQ, and what the open found of the board's.
struct UartPort {
  uint16_t UartBase = 0;
  int16_t UartIrq = 0;
  uint32_t SavedVector = 0;  // segment:offset
  uint8_t MaskBitBefore = 0;
  bool FifosWereOn = false;
  // The close's writes that give the board its settings back, the open's readings in them: the
  // interrupt enable, the divisor under the latch, the line and the modem control registers.
  RegisterWrite BoardSettings[SettingsBack] = {{InterruptEnable, 0}, {LineControl, DivisorLatch}, {DivisorLow, 0},
                                    {DivisorHigh, 0},     {LineControl, 0},            {ModemControl, 0}};
};
constinit UartPort Uart;

void (*Deliver)(uint8_t byte) = nullptr;

uint16_t BiosPortBase(int16_t index) { return pc::BiosDataWord(index == 2 ? 2 : 0); }

uint8_t Read(uint16_t reg) { return pc::PortRead(Uart.UartBase + reg); }
void Write(uint16_t reg, uint8_t value) { pc::PortWrite(Uart.UartBase + reg, value); }

uint8_t IrqVector() { return static_cast<uint8_t>(Uart.UartIrq + 8); }
uint8_t IrqBit() { return static_cast<uint8_t>(1 << Uart.UartIrq); }

bool Present(int16_t index) { return BiosPortBase(index) != 0; }

bool AllSentOut() { return Read(LineStatus) & AllSent; }

// What was sent goes out first, within the handshake's bound: turning the FIFOs on clears the
// transmitter, and a new divisor garbles what it holds.
void SendOut() { (void)WaitForLine(AllSentOut); }

void PutFifosBack() {
  if (Uart.FifosWereOn) Write(FifoControl, FifosBack);
}

// A 16550 with its FIFOs on is tested again with them off. An absent port reads all bits set and is
// never written to; a port that does not answer is left as it was.
bool Answers(int16_t index) {
  Uart.UartBase = BiosPortBase(index);
  uint8_t ident = Read(InterruptIdent);
  Uart.FifosWereOn = (ident & FifoBits) == FifosOn;
  if (Uart.FifosWereOn) {
    Write(FifoControl, 0);
    ident = Read(InterruptIdent);
  }
  bool answers = (ident & NotAUart) == 0;
  if (!answers) {
    SendOut();
    PutFifosBack();
  }
  return answers;
}

// With interrupts off, so that no routine of the board's reads the divisor for a byte received.
void KeepBoardSettings() {
  RegisterWrite* back = Uart.BoardSettings;
  pc::DisableInterrupts();
  uint8_t lineControl = Read(LineControl);
  back[LineControlBack].value = lineControl;
  Write(LineControl, lineControl | DivisorLatch);
  back[DivisorLowBack].value = Read(DivisorLow);
  back[DivisorHighBack].value = Read(DivisorHigh);
  Write(LineControl, lineControl & ~DivisorLatch);
  back[EnableBack].value = Read(InterruptEnable);
  back[ModemControlBack].value = Read(ModemControl);
  pc::EnableInterrupts();
}

void PutBoardSettingsBack() {
  if (!Settings.LocalFlag) Uart.BoardSettings[ModemControlBack].value |= Read(ModemControl) & DtrRts;
  pc::DisableInterrupts();
  for (const RegisterWrite& write : Uart.BoardSettings) Write(write.reg, write.value);
  pc::EnableInterrupts();
}

void Open(int16_t index, uint8_t parameters, void (*receive)(uint8_t)) {
  Uart.UartBase = BiosPortBase(index);
  Uart.UartIrq = static_cast<int16_t>((Uart.UartBase >> 8) + 1);
  Deliver = receive;
  KeepBoardSettings();
  pc::BiosSerialInit(parameters, static_cast<uint16_t>(index - 1));
  Uart.SavedVector = pc::GetVector(IrqVector());
  pc::SetVector(IrqVector(), pc::ReceiveEntry());
  pc::DisableInterrupts();
  Write(LineControl, Read(LineControl) & ~DivisorLatch);
  // Reading them clears a pending line status and a stale received byte.
  Read(LineStatus);
  Read(ReceiverBuffer);
  // The mask is the whole machine's: only this port's bit changes.
  uint8_t mask = pc::PortRead(PicMask);
  Uart.MaskBitBefore = mask & IrqBit();
  pc::PortWrite(PicMask, mask & ~IrqBit());
  Write(InterruptEnable, ReceivedData);
  Write(ModemControl, Read(ModemControl) | Out2);  // DTR and RTS stay as the board left them
  pc::EnableInterrupts();
}

void RaiseControl() { Write(ModemControl, LineUp); }
// Its CTS and DCD bits are platform::ClearToSend and CarrierDetect.
uint8_t ModemStatusLines() { return Read(ModemStatus); }
bool TransmitterReady() { return Read(LineStatus) & HoldingEmpty; }

// The last look at DCD and the write are one step that no interrupt comes between: a byte written
// once the carrier is gone reaches the modem as a command.
bool Send(uint8_t byte) {
  pc::DisableInterrupts();
  bool carrier = Read(ModemStatus) & platform::CarrierDetect;
  if (carrier) Write(TransmitterHolding, byte);
  pc::EnableInterrupts();
  return carrier;
}

// Every byte has its own write of the modem control register and its own status reads.
uint16_t NoneAtOnce(const uint8_t*, uint16_t) { return 0; }

void SetMaskBit(uint8_t bit) {
  pc::DisableInterrupts();
  pc::PortWrite(PicMask, (pc::PortRead(PicMask) & ~IrqBit()) | bit);
  pc::EnableInterrupts();
}

// The IRQ is masked while the UART's registers and the vector go back, and unmasked again only when
// the board had it so.
void Close() {
  SendOut();
  PutFifosBack();
  SetMaskBit(IrqBit());
  PutBoardSettingsBack();
  pc::SetVector(IrqVector(), Uart.SavedVector);
  SetMaskBit(Uart.MaskBitBefore);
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
// this IRQ from coming again until the end of interrupt, given last with interrupts off. A byte that
// comes while DCD is low is the modem's own ("NO CARRIER"), not the caller's: it is read and dropped.
void Uart8250Interrupt() {
  pc::EnableInterrupts();
  uint8_t byte = Read(ReceiverBuffer);
  if (Read(ModemStatus) & platform::CarrierDetect) Deliver(byte);
  pc::DisableInterrupts();
  pc::PortWrite(PicCommand, EndOfInterrupt);
}
