// The PC UART line on the simulated PC, driven through the caller link as the door drives it: the
// presence test, the port choice, every register step of opening, sending and closing, and the
// receive interrupt filling the ring.
#include "door/uart8250.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "base/runtime_error.h"
#include "door/caller_link.h"
#include "door/receive_ring.h"
#include "tests/sim/pc_sim.h"
#include "tests/support/fake_platform.h"

namespace {

using sim::Access;
using Log = std::vector<Access>;

Access In(uint16_t port, uint8_t value, bool on) { return {Access::In, port, value, on}; }
Access Out(uint16_t port, uint8_t value, bool on) { return {Access::Out, port, value, on}; }
const Access Cli = {Access::Cli, 0, 0, false};
const Access Sti = {Access::Sti, 0, 0, true};

uint32_t OriginalVector(int number) { return 0xF000'FF00 + number; }
constexpr int Never = 0;  // a status bit that never comes on

class Uart8250Test : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }

  // A remote call on the first port, the port closed, nothing logged.
  static void Fresh() {
    fake::Reset();
    sim::Reset();
    fake::UseLine(&Uart8250Line);
    Port.PortOpen = false;
    Settings = CallSettings{.PortNumber = 1, .BaudRate = 2400, .LocalFlag = false};
  }
  static bool Open(int16_t portNumber = 1) { return OpenPort(portNumber, 2400, 'N', 8, 1); }
  // A fresh start, and the port opened for a remote or a local call.
  static bool OpenCall(bool local) {
    Fresh();
    Settings.PortNumber = local ? 0 : 1;
    Settings.LocalFlag = local;
    return Open(Settings.PortNumber);
  }
  static bool VectorsAsAtStart() {
    for (int n = 0; n < 256; n++)
      if (sim::ThePc.vectors[n] != OriginalVector(n)) return false;
    return true;
  }
};

struct PresenceCase {
  uint8_t iir;
  bool fifos;  // a 16550, whose FIFO control register turns IIR bits 6-7 on and off
  bool answers;
  Log fifoControl;  // the writes to it, in order
};
// 01h: no interrupt pending; 04h, 06h: one pending; C1h: FIFOs on, on a 16550 that turns them off, or
// on something that does not; E1h, FFh: bits beside the FIFO bits set, nothing there.
const PresenceCase PresenceCases[] = {
    {0x01, false, true, {}},
    {0x04, false, true, {}},
    {0x06, false, true, {}},
    {0xC1, true, true, {Out(0x3FA, 0x00, true)}},
    {0xC4, true, true, {Out(0x3FA, 0x00, true)}},
    {0xC1, false, false, {Out(0x3FA, 0x00, true), Out(0x3FA, 0xC1, true)}},
    {0x08, false, false, {}},
    {0x80, false, false, {}},
    {0xE1, false, false, {}},
    {0xFF, false, false, {}},
};

Log FifoControlWrites() {
  Log writes;
  for (const Access& access : sim::ThePc.log)
    if (access.kind == Access::Out && access.where == 0x3FA) writes.push_back(access);
  return writes;
}

TEST_F(Uart8250Test, PresenceTestTurnsFifosOffAndRefusesBeforeTouchingAnythingElse) {
  for (const PresenceCase& c : PresenceCases) {
    SCOPED_TRACE(testing::Message() << "IIR " << std::hex << int(c.iir) << (c.fifos ? ", a 16550" : ""));
    Fresh();
    sim::Com1().iir = c.iir;
    sim::Com1().fifos = c.fifos;
    EXPECT_EQ(Open(), c.answers);
    EXPECT_EQ(Port.PortOpen, c.answers);
    EXPECT_EQ(FifoControlWrites(), c.fifoControl);
    if (c.answers) {
      EXPECT_EQ(sim::Com1().iir & 0xC0, 0);
      continue;
    }
    for (const Access& access : sim::ThePc.log) EXPECT_TRUE(access.kind == Access::In || access.where == 0x3FA) << access;
    EXPECT_TRUE(sim::ThePc.biosInits.empty());
    EXPECT_TRUE(VectorsAsAtStart());
    EXPECT_EQ(sim::ThePc.picMask, 0xB8);
  }
}

struct ChoiceCase {
  int16_t portNumber;
  uint16_t com1Word, com2Word;  // the BIOS data area's list
  int opened;                   // 1 or 2, or 0 when OpenPort fails
};
const ChoiceCase ChoiceCases[] = {
    {1, 0x3F8, 0x2F8, 1}, {0, 0x3F8, 0x2F8, 1}, {2, 0x3F8, 0x2F8, 2}, {2, 0x3F8, 0, 1},
    {3, 0x3F8, 0x2F8, 1}, {4, 0x3F8, 0x2F8, 1}, {-2, 0x3F8, 0x2F8, 1}, {2, 0, 0x2F8, 2},
    {1, 0, 0x2F8, 0},     {2, 0, 0, 0},
};

TEST_F(Uart8250Test, SecondPortOnlyWhenAskedForAndListed) {
  for (const ChoiceCase& c : ChoiceCases) {
    SCOPED_TRACE(testing::Message() << "port " << c.portNumber << ", COM1 " << std::hex << c.com1Word << ", COM2 "
                                    << c.com2Word);
    Fresh();
    sim::ThePc.SetBiosWord(0, c.com1Word);
    sim::ThePc.SetBiosWord(2, c.com2Word);
    EXPECT_EQ(Open(c.portNumber), c.opened != 0);
    if (c.opened == 0) {
      EXPECT_TRUE(sim::ThePc.log.empty());
      continue;
    }
    sim::Uart& chosen = c.opened == 1 ? sim::Com1() : sim::Com2();
    sim::Uart& other = c.opened == 1 ? sim::Com2() : sim::Com1();
    EXPECT_EQ(sim::ThePc.biosInits, (std::vector<sim::BiosInitCall>{{0xA3, uint16_t(c.opened - 1)}}));
    EXPECT_EQ(chosen.ier, 0x01);
    EXPECT_EQ(sim::ThePc.vectors[sim::IrqOf(chosen) + 8], sim::ReceiveEntryAddress);
    EXPECT_EQ(sim::ThePc.vectors[sim::IrqOf(other) + 8], OriginalVector(sim::IrqOf(other) + 8));
    EXPECT_EQ(std::count(std::begin(other.reads), std::end(other.reads), 0), 8);
    EXPECT_EQ(std::count(std::begin(other.writes), std::end(other.writes), 0), 8);
  }
}

struct ParameterCase {
  int16_t baud;
  char parity;
  int16_t dataBits, stopBits;
  uint8_t al;
};
const ParameterCase ParameterCases[] = {
    {300, 'N', 8, 1, 0x43},    {1200, 'N', 8, 1, 0x83}, {2400, 'N', 8, 1, 0xA3}, {9600, 'N', 8, 1, 0xE3},
    {4800, 'N', 8, 1, 0xE3},   {-27136, 'N', 8, 1, 0xE3}, {2400, 'E', 8, 1, 0xBB}, {2400, 'e', 8, 1, 0xBB},
    {2400, 'O', 8, 1, 0xAB},   {2400, 'o', 8, 1, 0xAB}, {2400, 'X', 8, 1, 0xA3}, {2400, 'N', 7, 1, 0xA2},
    {2400, 'N', 6, 1, 0xA3},   {2400, 'N', 8, 2, 0xA7}, {2400, 'N', 8, 0, 0xA3}, {300, 'e', 7, 2, 0x5E},
};

TEST_F(Uart8250Test, BiosInitGetsTheParameterByte) {
  for (const ParameterCase& c : ParameterCases) {
    SCOPED_TRACE(testing::Message() << c.baud << " " << c.parity << " " << c.dataBits << " " << c.stopBits);
    Fresh();
    ASSERT_TRUE(OpenPort(1, c.baud, c.parity, c.dataBits, c.stopBits));
    EXPECT_EQ(sim::ThePc.biosInits, (std::vector<sim::BiosInitCall>{{c.al, 0}}));
  }
}

TEST_F(Uart8250Test, OpenProgramsTheUartWithInterruptsOff) {
  sim::Uart& uart = sim::Com1();
  uart.lcr = 0x83;  // the divisor latch left selected
  uart.mcr = 0x01;  // DTR on, RTS off, as the board left them
  EXPECT_FALSE(sim::Arrive(uart, 'x'));  // a stale byte waits in the receiver buffer
  sim::ThePc.log.clear();

  ASSERT_TRUE(Open());

  EXPECT_EQ(sim::ThePc.log, (Log{
                                In(0x3FA, 0x01, true),
                                // What the board set, kept for the close.
                                Cli,
                                In(0x3FB, 0x83, false),
                                Out(0x3FB, 0x83, false),
                                In(0x3F8, 12, false),
                                In(0x3F9, 0, false),
                                Out(0x3FB, 0x03, false),
                                In(0x3F9, 0x00, false),
                                In(0x3FC, 0x01, false),
                                Sti,
                                {Access::BiosInit, 0, 0xA3, true},
                                {Access::GetVector, 0x0C, OriginalVector(0x0C), true},
                                {Access::SetVector, 0x0C, sim::ReceiveEntryAddress, true},
                                Cli,
                                In(0x3FB, 0x03, false),
                                Out(0x3FB, 0x03, false),
                                In(0x3FD, 0x60, false),
                                In(0x3F8, 'x', false),
                                In(0x21, 0xB8, false),
                                Out(0x21, 0xA8, false),
                                Out(0x3F9, 0x01, false),
                                In(0x3FC, 0x01, false),
                                Out(0x3FC, 0x09, false),
                                Sti,
                            }));
  uint8_t byte = 0;
  EXPECT_FALSE(ReceiveByte(byte));
  EXPECT_TRUE(sim::Arrive(uart, 'y'));  // the interrupt enable reached its register, not the divisor
}

// The ways out that give the line back: the caller leaving, a run-time error, and Ctrl-C or
// Ctrl-Break, which ends with 255.
struct WayOut {
  const char* name;
  void (*body)();
  int status;
};
const WayOut WaysOut[] = {
    {"DoorExit", [] { DoorExit(); }, 0},
    {"a run-time error", [] { CheckIo(5, "a test"); }, 5},
    {"Ctrl-C", [] { platform::Exit(255); }, 255},
};

struct MaskCase {
  int16_t portNumber;
  uint8_t before;
  uint8_t maskedMeanwhile;  // bits another program masks while the door runs
  uint8_t open, closed;
};
const MaskCase MaskCases[] = {
    {1, 0xB8, 0x00, 0xA8, 0xB8}, {1, 0xFF, 0x00, 0xEF, 0xFF}, {1, 0x00, 0x00, 0x00, 0x00},
    {2, 0xB8, 0x00, 0xB0, 0xB8}, {1, 0xB8, 0x01, 0xA8, 0xB9}, {1, 0xA8, 0x00, 0xA8, 0xA8},
    {2, 0xB0, 0x40, 0xB0, 0xF0},
};

// The 8259 mask as each access to it left it, and as it stood when the vector went back.
struct MaskHistory {
  int accesses = 0;
  uint8_t atVectorBack = 0;
};
MaskHistory TraceMask(uint8_t vector, uint8_t mask) {
  MaskHistory history;
  for (const Access& access : sim::ThePc.log) {
    if (access.kind == Access::SetVector && access.where == vector && access.value != sim::ReceiveEntryAddress)
      history.atVectorBack = mask;
    if (access.where != 0x21 || (access.kind != Access::In && access.kind != Access::Out)) continue;
    EXPECT_FALSE(access.interruptsOn) << access;
    history.accesses++;
    if (access.kind == Access::Out) mask = static_cast<uint8_t>(access.value);
  }
  return history;
}

TEST_F(Uart8250Test, OnlyThePortsOwnMaskBitChangesAndComesBackAsItWas) {
  for (const WayOut& way : WaysOut)
    for (const MaskCase& c : MaskCases) {
      SCOPED_TRACE(testing::Message() << way.name << ", port " << c.portNumber << ", mask " << std::hex << int(c.before));
      Fresh();
      sim::ThePc.picMask = c.before;
      ASSERT_TRUE(Open(c.portNumber));
      EXPECT_EQ(sim::ThePc.picMask, c.open);
      sim::ThePc.picMask |= c.maskedMeanwhile;
      uint8_t meanwhile = sim::ThePc.picMask;
      EXPECT_EQ(fake::RunUntilExit(way.body), way.status);
      EXPECT_EQ(sim::ThePc.picMask, c.closed);
      uint8_t bit = static_cast<uint8_t>(1 << (c.portNumber == 2 ? 3 : 4));
      MaskHistory history = TraceMask(static_cast<uint8_t>(c.portNumber == 2 ? 0x0B : 0x0C), c.before);
      // The routine's vector goes only while the IRQ is masked; the bit is back as the board had it
      // only after that.
      EXPECT_EQ(history.atVectorBack, meanwhile | bit);
      EXPECT_EQ(history.accesses, 6);  // one read and one write at open, two of each on the way out
    }
}

struct FifoCase {
  uint8_t iir;
  bool fifos;
  int allSentAt;  // the line status read at which the last byte has left the shift register
  int lineStatusReads;
  Log fifoControlAtExit;
};
// FIFOs on come back on, without a reset of the FIFOs' contents, once the last byte is out or the
// wait for it has run out, which is the handshake's: its reads and three characters' time (at 9600
// baud, 4 ms). FIFOs off, or none, are not written; the wait comes all the same, for the divisor.
const FifoCase FifoCases[] = {
    {0xC1, true, 1, 1, {Out(0x3FA, 0xC1, true)}},
    {0xC1, true, 3, 3, {Out(0x3FA, 0xC1, true)}},
    {0xC1, true, Never, 32767, {Out(0x3FA, 0xC1, true)}},  // at least
    {0x01, true, 1, 1, {}},
    {0x01, false, 1, 1, {}},
};

TEST_F(Uart8250Test, FifosThatWereOnAreOnAgainOnEveryWayOut) {
  for (const WayOut& way : WaysOut)
    for (const FifoCase& c : FifoCases) {
      SCOPED_TRACE(testing::Message() << way.name << ", IIR " << std::hex << int(c.iir) << (c.fifos ? ", a 16550" : "")
                                      << ", all sent at " << std::dec << c.allSentAt);
      Fresh();
      sim::Uart& uart = sim::Com1();
      uart.iir = c.iir;
      uart.fifos = c.fifos;
      ASSERT_TRUE(Open());
      TransmitByte('A');
      ASSERT_TRUE(sim::Arrive(uart, 'B'));
      uart.lsr = 0x20;  // the byte still in the shift register
      int lineStatusReads = 0;
      sim::ThePc.beforeRead = [&](uint16_t port) {
        if (port == 0x3FD && ++lineStatusReads == c.allSentAt) uart.lsr |= 0x40;
      };
      sim::ThePc.log.clear();
      uint64_t start = fake::NowMs;
      EXPECT_EQ(fake::RunUntilExit(way.body), way.status);
      if (c.allSentAt == Never) {
        EXPECT_GE(lineStatusReads, c.lineStatusReads);
        EXPECT_GE(fake::NowMs - start, 4u);
      } else {
        EXPECT_EQ(lineStatusReads, c.lineStatusReads);
      }
      EXPECT_EQ(FifoControlWrites(), c.fifoControlAtExit);
      if (!c.fifoControlAtExit.empty()) {
        // The write comes right after the status reads, first on the way out.
        ASSERT_GT(sim::ThePc.log.size(), size_t(lineStatusReads));
        EXPECT_EQ(sim::ThePc.log[lineStatusReads], c.fifoControlAtExit[0]);
      }
      EXPECT_EQ(uart.iir, c.iir);
      EXPECT_EQ(uart.sent, "A");
    }
}

// The board's own settings come back: the interrupt enable, the divisor and the frame, and the modem
// control register, but for DTR and RTS after a remote call, which stay up so that the modem keeps
// the call. At 2400 baud the door's divisor is 48.
struct ExitCase {
  int16_t portNumber;
  bool local;
  uint8_t mcrAtStart;
  bool sendsAByte;
  uint8_t mcrLeft;
};
const ExitCase ExitCases[] = {{1, false, 0x01, false, 0x01}, {1, false, 0x03, false, 0x03}, {1, false, 0x00, true, 0x03},
                              {2, false, 0x01, true, 0x03},  {1, true, 0x00, true, 0x00},   {1, true, 0x08, false, 0x08}};

TEST_F(Uart8250Test, DoorExitPutsThePortBackAndLeavesTheLineUp) {
  for (const ExitCase& c : ExitCases) {
    SCOPED_TRACE(testing::Message() << "port " << c.portNumber << (c.local ? ", local" : "") << ", MCR " << std::hex
                                    << int(c.mcrAtStart));
    Fresh();
    Settings.LocalFlag = c.local;
    sim::Uart& uart = c.portNumber == 2 ? sim::Com2() : sim::Com1();
    const uint16_t base = uart.base;
    uint8_t vector = static_cast<uint8_t>(sim::IrqOf(uart) + 8);
    uint8_t bit = static_cast<uint8_t>(1 << sim::IrqOf(uart));
    uart.mcr = c.mcrAtStart;
    uart.divisor = 384;
    uart.lcr = 0x1B;
    ASSERT_TRUE(Open(c.portNumber));
    ASSERT_EQ(uart.divisor, 48);
    if (c.sendsAByte) TransmitByte('A');
    const uint8_t mcrOpen = uart.mcr;
    sim::ThePc.log.clear();

    EXPECT_EQ(fake::RunUntilExit(DoorExit), 0);

    Log expected = {In(base + 5, 0x60, true), Cli, In(0x21, 0xB8 & ~bit, false), Out(0x21, 0xB8, false), Sti};
    if (!c.local) expected.push_back(In(base + 4, mcrOpen, true));
    Log back = {Cli,
                Out(base + 1, 0x00, false),
                Out(base + 3, 0x80, false),
                Out(base, 0x80, false),
                Out(base + 1, 0x01, false),
                Out(base + 3, 0x1B, false),
                Out(base + 4, c.mcrLeft, false),
                Sti,
                {Access::SetVector, vector, OriginalVector(vector), true},
                Cli,
                In(0x21, 0xB8, false),
                Out(0x21, 0xB8, false),
                Sti};
    expected.insert(expected.end(), back.begin(), back.end());
    EXPECT_EQ(sim::ThePc.log, expected);
    EXPECT_TRUE(VectorsAsAtStart());
    EXPECT_EQ(uart.mcr, c.mcrLeft);
    EXPECT_EQ(uart.ier, 0x00);
    EXPECT_EQ(uart.divisor, 384);
    EXPECT_EQ(uart.lcr, 0x1B);
    EXPECT_FALSE(Port.PortOpen);
    EXPECT_FALSE(sim::Arrive(uart, 'z'));
  }
}

struct TransmitCase {
  const char* name;
  bool local;
  int ctsAt, readyAt;  // the status read at which the bit comes on
  int msrReads, lsrReads;
  bool sent, echoed;
};
const TransmitCase TransmitCases[] = {
    {"both ready", false, 1, 1, 3, 1, true, true},
    {"CTS at the last read", false, 32767, 1, 32769, 1, true, true},
    {"CTS never", false, Never, 1, 32767, 0, false, false},
    {"transmitter at the last read", false, 1, 32767, 3, 32767, true, true},
    {"transmitter never", false, 1, Never, 1, 32767, false, false},
    {"local, both ready", true, 1, 1, 2, 1, false, true},
    {"local, CTS never", true, Never, 1, 32767, 0, false, false},
    {"local, transmitter never", true, 1, Never, 1, 32767, false, false},
};

// On a machine whose status reads take 10 microseconds, so that 32767 of them outlast three
// characters at 2400 baud.
TEST_F(Uart8250Test, HandshakeWaitsAreBoundedStatusReads) {
  for (const TransmitCase& c : TransmitCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(OpenCall(c.local));
    sim::Uart& uart = sim::Com1();
    uart.msr = 0x80;  // carrier, no CTS
    uart.lsr = 0x00;
    sim::ThePc.log.clear();
    int msrReads = 0, lsrReads = 0;
    sim::ThePc.beforeRead = [&](uint16_t port) {
      fake::Spend(10);
      if (port == 0x3FE && ++msrReads == c.ctsAt) uart.msr |= 0x10;
      if (port == 0x3FD && ++lsrReads == c.readyAt) uart.lsr |= 0x20;
    };

    TransmitByte('A');

    EXPECT_EQ(sim::ThePc.log.front(), Out(0x3FC, 0x0B, true));
    EXPECT_EQ(uart.writes[sim::Mcr], 2);  // at open, and before the byte
    EXPECT_EQ(msrReads, c.msrReads);
    EXPECT_EQ(lsrReads, c.lsrReads);
    EXPECT_EQ(uart.sent, c.sent ? "A" : "");
    EXPECT_EQ(fake::TheConsole.echo, c.echoed ? "A" : "");
    EXPECT_EQ(fake::TheConsole.messages, c.echoed ? "" : "< TIMEOUT >\n");
  }
}

TEST_F(Uart8250Test, EachByteRaisesTheLineAndIsWrittenWithInterruptsOff) {
  ASSERT_TRUE(Open());
  sim::ThePc.log.clear();
  TransmitByte('A');
  sim::Com1().mcr = 0x00;  // the line dropped between two bytes
  TransmitByte('B');

  Log oneByte[2];
  for (int i = 0; i < 2; i++)
    oneByte[i] = {Out(0x3FC, 0x0B, true), In(0x3FE, 0xB0, true), In(0x3FD, 0x60, true), In(0x3FE, 0xB0, true),
                  Cli, In(0x3FE, 0xB0, false), Out(0x3F8, "AB"[i], false), Sti};
  Log both = oneByte[0];
  both.insert(both.end(), oneByte[1].begin(), oneByte[1].end());
  EXPECT_EQ(sim::ThePc.log, both);
  EXPECT_EQ(sim::Com1().mcr, 0x0B);
  EXPECT_EQ(fake::TheConsole.echo, "AB");
}

// A machine so fast that its status reads take no time: a wait still lasts three characters at the
// line's speed (and a tick of the clock more) before it gives up, and a byte whose CTS comes within
// that time goes out.
struct FloorCase {
  int16_t baud;
  int ctsAtMs;  // Never: CTS never comes
  bool sent;
  int atLeastMs, atMostMs;  // how long TransmitByte took
};
const FloorCase FloorCases[] = {
    {300, 90, true, 90, 91},   {300, Never, false, 100, 165}, {9600, 3, true, 3, 4},
    {9600, Never, false, 4, 110}, {1200, 50, true, 50, 51},   {1200, Never, false, 25, 110},
};

TEST_F(Uart8250Test, AFastMachineWaitsThreeCharactersBeforeItGivesUp) {
  for (const FloorCase& c : FloorCases) {
    SCOPED_TRACE(testing::Message() << c.baud << " baud, CTS at " << c.ctsAtMs << " ms");
    Fresh();
    ASSERT_TRUE(OpenPort(1, c.baud, 'N', 8, 1));
    // The last byte went just now: the wait counts from it.
    TransmitByte('A');
    sim::Com1().sent.clear();
    sim::Com1().msr = 0x80;
    uint64_t start = fake::NowMs;
    sim::ThePc.beforeRead = [&](uint16_t port) {
      if (port == 0x3FE && c.sent && fake::NowMs - start >= uint64_t(c.ctsAtMs)) sim::Com1().msr |= 0x10;
    };
    TransmitByte('B');
    EXPECT_EQ(sim::Com1().sent, c.sent ? "B" : "");
    EXPECT_EQ(fake::TheConsole.messages, c.sent ? "" : "< TIMEOUT >\n");
    EXPECT_GE(fake::NowMs - start, uint64_t(c.atLeastMs));
    EXPECT_LE(fake::NowMs - start, uint64_t(c.atMostMs));
  }
}

// Once DCD is clear in a remote call, the modem takes what it gets as commands: the modem status read
// that finds it so is the last, and the byte is neither sent nor echoed, without a timeout line. The
// transmitter wait reads no DCD: one more read comes right before the byte goes, and the last with
// interrupts off, as it is written. A local call sends on no line and pays DCD no heed.
struct LostCarrierCase {
  const char* name;
  bool local;
  uint8_t msr;
  int dcdGoesAt;  // the modem status read at which DCD goes; Never: as msr says
  int msrReads, lsrReads;
  bool echoed;
};
const LostCarrierCase LostCarrierCases[] = {
    {"no carrier", false, 0x30, Never, 1, 0, false},
    {"no carrier, no CTS", false, 0x00, Never, 1, 0, false},
    {"the carrier goes while CTS is awaited", false, 0x80, 100, 100, 0, false},
    {"the carrier goes while the transmitter empties", false, 0xB0, 2, 2, 1, false},
    // As an interrupt runs between the last look and the write.
    {"the carrier goes as the byte is to be written", false, 0xB0, 3, 3, 1, false},
    {"local, no carrier", true, 0x30, Never, 2, 1, true},
};

TEST_F(Uart8250Test, NothingGoesToALineWhoseCarrierIsGone) {
  for (const LostCarrierCase& c : LostCarrierCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(OpenCall(c.local));
    sim::Uart& uart = sim::Com1();
    uart.msr = c.msr;
    sim::ThePc.log.clear();
    int msrReads = 0, lsrReads = 0;
    sim::ThePc.beforeRead = [&](uint16_t port) {
      if (port == 0x3FE && ++msrReads == c.dcdGoesAt) uart.msr &= 0x7F;
      if (port == 0x3FD) lsrReads++;
    };
    TransmitByte('A');
    EXPECT_EQ(msrReads, c.msrReads);
    EXPECT_EQ(lsrReads, c.lsrReads);
    EXPECT_EQ(uart.sent, "");
    EXPECT_EQ(fake::TheConsole.echo, c.echoed ? "A" : "");
    EXPECT_EQ(fake::TheConsole.messages, "");
  }
}

struct CarrierCase {
  bool local;
  uint8_t msr;
  bool carrier;
};
const CarrierCase CarrierCases[] = {{false, 0xB0, true}, {false, 0x30, false}, {true, 0x30, true}, {true, 0xB0, true}};

TEST_F(Uart8250Test, CarrierIsOneModemStatusReadEvenForALocalCall) {
  for (const CarrierCase& c : CarrierCases) {
    SCOPED_TRACE(testing::Message() << "local " << c.local << ", MSR " << std::hex << int(c.msr));
    ASSERT_TRUE(OpenCall(c.local));
    sim::Com1().msr = c.msr;
    sim::ThePc.log.clear();
    EXPECT_EQ(CarrierPresent(), c.carrier);
    EXPECT_EQ(sim::ThePc.log, Log{In(0x3FE, c.msr, true)});
  }
}

TEST_F(Uart8250Test, InterruptTakesOneByteIntoTheRing) {
  ASSERT_TRUE(Open());
  sim::ThePc.log.clear();

  ASSERT_TRUE(sim::Arrive(sim::Com1(), 'A'));
  EXPECT_EQ(sim::ThePc.log, (Log{Sti, In(0x3F8, 'A', true), In(0x3FE, 0xB0, true), Cli, Out(0x20, 0x20, false)}));
  EXPECT_EQ(sim::ThePc.inService, 0);

  for (char c : std::string("TDT\r")) ASSERT_TRUE(sim::Arrive(sim::Com1(), c));
  std::string received;
  uint8_t byte = 0;
  while (ReceiveByte(byte)) received.push_back(static_cast<char>(byte));
  EXPECT_EQ(received, "ATDT\r");
  EXPECT_EQ(byte, '\r');
}

// Once DCD is low what comes is the modem's own words, not the caller's: each byte is read, which
// ends its interrupt, and dropped.
TEST_F(Uart8250Test, BytesThatComeWithoutCarrierAreDropped) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(sim::Arrive(sim::Com1(), 'y'));
  sim::Com1().msr = 0x30;
  for (char c : std::string("\r\nNO CARRIER\r\n")) ASSERT_TRUE(sim::Arrive(sim::Com1(), c));
  EXPECT_EQ(sim::ThePc.inService, 0);
  uint8_t byte = 0;
  ASSERT_TRUE(ReceiveByte(byte));
  EXPECT_EQ(byte, 'y');
  EXPECT_FALSE(ReceiveByte(byte));
}

TEST_F(Uart8250Test, FullRingDropsTheNewestByte) {
  ASSERT_TRUE(Open());
  auto nth = [](int i) { return static_cast<uint8_t>(i % 251); };
  for (int i = 0; i < RingSize; i++) ASSERT_TRUE(sim::Arrive(sim::Com1(), nth(i)));
  uint8_t byte = 0;
  ASSERT_TRUE(ReceiveByte(byte));
  EXPECT_EQ(byte, nth(0));
  ASSERT_TRUE(sim::Arrive(sim::Com1(), 0xEE));  // the slot just freed takes one more

  std::vector<uint8_t> expected;
  for (int i = 1; i < RingSize - 1; i++) expected.push_back(nth(i));
  expected.push_back(0xEE);
  std::vector<uint8_t> received;
  while (ReceiveByte(byte)) received.push_back(byte);
  EXPECT_EQ(received, expected);
}

}  // namespace
