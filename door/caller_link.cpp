// The caller link: drop file, port choice, receive ring, handshake and the way out.
#include "door/caller_link.h"

#include "base/runtime_error.h"
#include "base/text_file.h"
#include "platform/platform.h"

constinit CallSettings Settings;
constinit PortState Port;

namespace {

constexpr struct {
  int16_t rate;
  uint8_t bits;
} BaudRows[] = {{300, 0x40}, {1200, 0x80}, {2400, 0xA0}, {9600, 0xE0}};

int16_t DigitValue(uint8_t c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

const platform::Line& TheLine() { return platform::MachineLine(); }

int16_t NextSlot(int16_t slot) { return slot + 1 > RingSize - 1 ? 0 : slot + 1; }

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

void ReadSettingsGroup(TextFile& file) {
  BoundedText<5> field;
  CheckIo(TextReadLine(file, field), "ReadDropFile");  // line 1 is not interpreted
  CheckIo(TextReadLine(file, field), "ReadDropFile");
  Settings.PortNumber = ParseNumber(field);
  Settings.LocalFlag = Settings.PortNumber == 0;
  CheckIo(TextReadLine(file, field), "ReadDropFile");
  Settings.BaudRate = ParseNumber(field);
  CheckIo(TextReadLine(file, field), "ReadDropFile");
  Settings.MinutesLeft = ParseNumber(field);
  CheckIo(TextReadLine(file, field), "ReadDropFile");
  Settings.AnsiFlag = field == BoundedText<1>("G");
  CheckIo(TextReadLine(file, field), "ReadDropFile");
}

}  // namespace

int16_t ParseNumber(const BoundedText<5>& text) {
  uint16_t i = 0;
  while (i < text.Length() && text[i] == ' ') i++;
  bool negative = false;
  if (i < text.Length() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = i < text.Length() && text[i] == '$';
  if (hex) i++;
  if (i == text.Length()) return 0;
  uint32_t value = 0;
  for (; i < text.Length(); i++) {
    int16_t digit = DigitValue(text[i], hex);
    if (digit < 0) return 0;
    value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
  }
  if (negative) value = 0u - value;
  return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}

uint8_t BaudTable(int16_t baud) {
  for (const auto& row : BaudRows)
    if (row.rate == baud) return row.bits;
  return BaudRows[3].bits;
}

void ReadDropFile() {
  Port.PortOpen = false;
  // A drop file with no line at all runs no group: these are the settings it gives.
  Settings = CallSettings{};
  static TextFile file;
  CheckIo(TextOpenRead(file, "DOOR.SYS"), "ReadDropFile");
  for (;;) {
    bool atEnd = false;
    CheckIo(TextAtEnd(file, &atEnd), "ReadDropFile");
    if (atEnd) break;
    ReadSettingsGroup(file);
  }
  CheckIo(TextClose(file), "ReadDropFile");
}

bool OpenPort(int16_t portNumber, int16_t baud, char parity, int16_t dataBits, int16_t stopBits) {
  if (Port.PortOpen) ClosePort();
  const platform::Line& line = TheLine();
  int16_t index = portNumber == 2 && line.present(2) ? 2 : 1;
  if (!line.present(index) || !line.answers(index)) return false;
  Port.RingHead.store(0);
  Port.RingTail.store(0);
  Port.PortIndex = index;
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

void PortReceiveHandler(uint8_t byte) {
  int16_t head = Port.RingHead.load(std::memory_order_relaxed);
  Port.ReceiveRing[head] = byte;
  int16_t next = NextSlot(head);
  if (next != Port.RingTail.load(std::memory_order_acquire)) Port.RingHead.store(next, std::memory_order_release);
}

bool ReceiveByte(uint8_t& byte) {
  int16_t tail = Port.RingTail.load(std::memory_order_relaxed);
  if (Port.RingHead.load(std::memory_order_acquire) == tail) return false;
  byte = Port.ReceiveRing[tail];
  Port.RingTail.store(NextSlot(tail), std::memory_order_release);
  return true;
}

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

void LocalEcho(uint8_t c) { platform::ConsoleEcho(c); }

void DoorExit() {
  ClosePort();
  platform::Exit(0);
}
