// The caller link: port choice, the receive ring's two ends, sending with its handshake, and the way
// out. A handshake wait gives up only once the line has taken nothing for three character times as
// well as after its count of reads, so that a fast machine does not outrun a slow line; once the
// carrier is gone a remote call sends nothing, since the modem would take the bytes as commands.
#include "door/caller_link.h"

#include "door/receive_ring.h"
#include "platform/platform.h"

constinit CallSettings Settings;
constinit PortState Port;

namespace {

// The ticks that make sure at least microseconds have passed.
constexpr uint16_t TicksAtLeast(uint32_t microseconds) {
  return static_cast<uint16_t>((microseconds + platform::TickMicroseconds - 1) / platform::TickMicroseconds + 1);
}

// Three characters of ten bits at the rate.
constexpr uint16_t ThreeCharacters(uint32_t rate) { return TicksAtLeast(30'000'000 / rate); }

constexpr struct {
  int16_t rate;
  uint8_t bits;
  uint8_t floorTicks;  // the least a handshake wait lasts at this speed
} BaudRows[] = {{300, 0x40, ThreeCharacters(300)},
                {1200, 0x80, ThreeCharacters(1200)},
                {2400, 0xA0, ThreeCharacters(2400)},
                {9600, 0xE0, ThreeCharacters(9600)}};

// The idle limit: as long as a prompt waits for a key.
constexpr uint16_t IdleTicks = TicksAtLeast(30'000'000);

constinit ByteRing Received;
// The last time the line took a byte, and whether one has been dropped since.
constinit uint16_t LastTaken = 0;
constinit bool Stalled = false;
constinit uint8_t FloorTicks = 0;
// The modem status lines as the CTS wait last read them.
constinit uint8_t Status = 0;

const platform::Line& TheLine() { return platform::MachineLine(); }

uint8_t ParameterByte(int16_t baud, char parity, int16_t dataBits, int16_t stopBits) {
  uint8_t bits = BaudTable(baud);
  if (parity == 'E' || parity == 'e') bits |= 0x18;
  else if (parity == 'O' || parity == 'o') bits |= 0x08;
  bits |= dataBits == 7 ? 0x02 : 0x03;
  if (stopBits == 2) bits |= 0x04;
  return bits;
}

const auto& BaudRow(int16_t baud) {
  for (const auto& row : BaudRows)
    if (row.rate == baud) return row;
  return BaudRows[3];
}

uint16_t TicksSinceTaken() { return static_cast<uint16_t>(platform::Ticks() - LastTaken); }

void Taken() {
  LastTaken = platform::Ticks();
  Stalled = false;
}

bool CarrierLost() { return !Settings.LocalFlag && !(Status & platform::CarrierDetect); }

// A lost carrier ends the wait as well: nothing is sent then.
bool ClearToSend() {
  Status = TheLine().modemStatus();
  return (Status & platform::ClearToSend) || CarrierLost();
}

}  // namespace

bool WaitForLine(bool (*ready)()) {
  for (int16_t n = HandshakePolls; !ready();) {
    if (n > 0) n--;
    if (n == 0 && TicksSinceTaken() >= FloorTicks) return false;
  }
  return true;
}

uint8_t BaudTable(int16_t baud) { return BaudRow(baud).bits; }

bool OpenPort(int16_t portNumber, int16_t baud, char parity, int16_t dataBits, int16_t stopBits) {
  if (Port.PortOpen) ClosePort();
  const platform::Line& line = TheLine();
  int16_t index = portNumber == 2 && line.present(2) ? 2 : 1;
  if (!line.present(index) || !line.answers(index)) return false;
  Received.Clear();
  // A local call sends nothing on the line, so nothing needs its pace.
  FloorTicks = Settings.LocalFlag ? 0 : BaudRow(baud).floorTicks;
  Taken();
  // The hook is set before the line is taken, so that no way out can leave it taken.
  platform::SetReleaseHook(ClosePort);
  line.open(index, ParameterByte(baud, parity, dataBits, stopBits), PortReceiveHandler);
  Port.PortOpen = true;
  return true;
}

void ClosePort() {
  if (!Port.PortOpen) return;
  TheLine().close();
  Port.PortOpen = false;
}

bool CarrierPresent() {
  bool dcd = TheLine().modemStatus() & platform::CarrierDetect;
  return dcd || Settings.LocalFlag;
}

void PortReceiveHandler(uint8_t byte) { Received.Put(byte); }

bool ReceiveByte(uint8_t& byte) { return Received.Take(byte); }

void TransmitByte(uint8_t byte) {
  const platform::Line& line = TheLine();
  line.raiseControl();
  bool ready = WaitForLine(ClearToSend) && !CarrierLost() && WaitForLine(line.transmitterReady);
  // The transmitter wait reads no carrier: one more read of it, just before the byte goes, so that a
  // carrier lost meanwhile lets nothing out.
  if (ready) (void)ClearToSend();
  if (CarrierLost()) return;
  if (ready) {
    if (!Settings.LocalFlag && !line.send(byte)) return;
    LocalEcho(byte);
    Taken();
    return;
  }
  platform::ConsoleMessage("< TIMEOUT >");
  Stalled = !Settings.LocalFlag;
  EndCallIfStalled();
}

void EndCallIfStalled() {
  if (Stalled && TicksSinceTaken() >= IdleTicks) {
    SayHowTheCallEnds("the inactivity limit: the line took nothing");
    DoorExit();
  }
}

bool LineStalled() { return Stalled; }

void TransmitBytes(const uint8_t* bytes, uint16_t count) {
  const platform::Line& line = TheLine();
  while (count > 0) {
    uint16_t sent = Settings.LocalFlag ? 0 : line.sendAtOnce(bytes, count);
    if (sent > 0) {
      LocalEcho(bytes, sent);
      Taken();
    } else {
      TransmitByte(*bytes);
      sent = 1;
    }
    bytes += sent;
    count = static_cast<uint16_t>(count - sent);
  }
}

void LocalEcho(uint8_t c) { platform::ConsoleEcho(c); }

void LocalEcho(const uint8_t* bytes, uint16_t count) { platform::ConsoleEcho(bytes, count); }

void DoorExit() {
  ClosePort();
  platform::Exit(0);
}
