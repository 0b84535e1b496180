// The caller link: port choice, the receive ring's two ends, sending with its handshake, and the way
// out.
#include "door/caller_link.h"

#include "door/receive_ring.h"
#include "platform/platform.h"

constinit CallSettings Settings;
constinit PortState Port;

namespace {

constexpr struct {
  int16_t rate;
  uint8_t bits;
} BaudRows[] = {{300, 0x40}, {1200, 0x80}, {2400, 0xA0}, {9600, 0xE0}};

constinit ByteRing Received;

const platform::Line& TheLine() { return platform::MachineLine(); }

uint8_t ParameterByte(int16_t baud, char parity, int16_t dataBits, int16_t stopBits) {
  uint8_t bits = BaudTable(baud);
  if (parity == 'E' || parity == 'e') bits |= 0x18;
  else if (parity == 'O' || parity == 'o') bits |= 0x08;
  bits |= dataBits == 7 ? 0x02 : 0x03;
  if (stopBits == 2) bits |= 0x04;
  return bits;
}

// A bounded wait: true when ready came before the polls ran out.
bool WaitFor(bool (*ready)()) {
  int16_t n = HandshakePolls;
  while (n > 0 && !ready()) n--;
  return n > 0;
}

}  // namespace

uint8_t BaudTable(int16_t baud) {
  for (const auto& row : BaudRows)
    if (row.rate == baud) return row.bits;
  return BaudRows[3].bits;
}

bool OpenPort(int16_t portNumber, int16_t baud, char parity, int16_t dataBits, int16_t stopBits) {
  if (Port.PortOpen) ClosePort();
  const platform::Line& line = TheLine();
  int16_t index = portNumber == 2 && line.present(2) ? 2 : 1;
  if (!line.present(index) || !line.answers(index)) return false;
  Received.Clear();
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
  bool dcd = TheLine().carrier();
  return dcd || Settings.LocalFlag;
}

void PortReceiveHandler(uint8_t byte) { Received.Put(byte); }

bool ReceiveByte(uint8_t& byte) { return Received.Take(byte); }

void TransmitByte(uint8_t byte) {
  const platform::Line& line = TheLine();
  line.raiseControl();
  if (WaitFor(line.clearToSend) && WaitFor(line.transmitterReady)) {
    if (!Settings.LocalFlag) line.send(byte);
    LocalEcho(byte);
    return;
  }
  platform::ConsoleMessage("< TIMEOUT >");
}

void TransmitBytes(const uint8_t* bytes, uint16_t count) {
  const platform::Line& line = TheLine();
  while (count > 0) {
    uint16_t sent = Settings.LocalFlag ? 0 : line.sendAtOnce(bytes, count);
    if (sent > 0) {
      LocalEcho(bytes, sent);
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
