// The caller link: drop file, port choice, receive ring, handshake and the way out.
#include "door/caller_link.h"

#include "base/console_note.h"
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

constexpr char Where[] = "ReadDropFile";

// The drop file: DOOR.SYS in the current directory unless the command line named another.
constinit char DropFilePath[256] = {};
constinit bool DropFileNamed = false;
constinit TextFile DropFile;

const char* DropFileName() { return DropFileNamed ? DropFilePath : "DOOR.SYS"; }

void OpenDropFile() {
  uint16_t error = TextOpenRead(DropFile, DropFileName());
  if (error == 0) return;
  ConsoleNote({"Cannot open the drop file ", DropFileName(), DropFileNamed ? "" : " in the current directory"});
  RuntimeError(error, Where);
}

bool DropFileAtEnd() {
  bool atEnd = false;
  CheckIo(TextAtEnd(DropFile, &atEnd), Where);
  return atEnd;
}

template <uint16_t N>
void ReadDropLine(BoundedText<N>& line) {
  CheckIo(TextReadLine(DropFile, line), Where);
}

void CloseDropFile() { CheckIo(TextClose(DropFile), Where); }

// The six-line DOOR.SYS, read from its first line as groups of six lines, the last group winning.
void ReadSettingsGroup() {
  BoundedText<5> field;
  ReadDropLine(field);  // line 1 is not interpreted
  ReadDropLine(field);
  Settings.PortNumber = ParseNumber(field);
  Settings.LocalFlag = Settings.PortNumber == 0;
  ReadDropLine(field);
  Settings.BaudRate = ParseNumber(field);
  ReadDropLine(field);
  Settings.MinutesLeft = ParseNumber(field);
  ReadDropLine(field);
  Settings.AnsiFlag = field == BoundedText<1>("G");
  ReadDropLine(field);
}

void ReadSixLineGroups() {
  CheckIo(TextRewind(DropFile), Where);
  while (!DropFileAtEnd()) ReadSettingsGroup();
}

// The long DOOR.SYS that boards write today: line 1 names the port as COM0: to COM99999:, and
// there are at least 31 lines. No six-line file, nor one of a few groups, looks like that.
constexpr uint16_t LongFormLines = 31;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

bool LongFormPort(const BoundedText<10>& line, int16_t* port) {
  uint16_t length = line.Length();
  if (line.Full() || length < 5 || line[0] != 'C' || line[1] != 'O' || line[2] != 'M' || line[length - 1] != ':')
    return false;
  BoundedText<5> digits;
  for (uint16_t i = 3; i < length - 1; i++) {
    if (!IsDigit(line[i])) return false;
    digits.Append(line[i]);
  }
  *port = ParseNumber(digits);
  return true;
}

// Takes the settings of a long DOOR.SYS, when the open drop file is one: line 2 the speed, line 19 the
// minutes left, line 20 GR for ANSI graphics.
bool ReadLongForm() {
  CallSettings found;
  BoundedText<10> line;
  uint16_t lines = 0;
  if (!DropFileAtEnd()) {
    ReadDropLine(line);
    lines = 1;
  }
  bool named = LongFormPort(line, &found.PortNumber);
  for (; named && lines < LongFormLines && !DropFileAtEnd(); lines++) {
    ReadDropLine(line);
    if (lines == 1) found.BaudRate = ParseNumber(line);
    if (lines == 18) found.MinutesLeft = ParseNumber(line);
    if (lines == 19) found.AnsiFlag = line == BoundedText<2>("GR");
  }
  if (!named || lines != LongFormLines) return false;
  found.LocalFlag = found.PortNumber == 0;
  Settings = found;
  return true;
}

// DOOR32.SYS is read only when the command line names it: a door started without arguments reads
// DOOR.SYS as it always has.
bool IsDoor32Name() {
  if (!DropFileNamed) return false;
  const char* name = DropFilePath + platform::FolderLength(DropFilePath);
  for (const char* wanted = "DOOR32.SYS";; name++, wanted++) {
    char c = *name >= 'a' && *name <= 'z' ? static_cast<char>(*name - 32) : *name;
    if (c != *wanted) return false;
    if (c == '\0') return true;
  }
}

// A DOOR32.SYS count: decimal digits only, at most nine of them.
bool ParseCount(const BoundedText<10>& text, uint32_t* value) {
  if (text.Empty() || text.Full()) return false;
  *value = 0;
  for (uint16_t i = 0; i < text.Length(); i++) {
    if (!IsDigit(text[i])) return false;
    *value = *value * 10 + (text[i] - '0');
  }
  return true;
}

// A DOOR32.SYS that cannot be followed never turns into a local call: the door says why and ends.
[[noreturn]] void Malformed(const char* what) {
  ConsoleNote({"Drop file ", DropFileName(), ": ", what});
  platform::Exit(1);
}

// Line 1 the comm type (0 local, 1 serial, 2 telnet), line 2 the handle, line 3 the speed, line 9
// the minutes left, line 10 the emulation (1 or more takes ANSI).
void ReadDoor32() {
  OpenDropFile();
  BoundedText<10> lines[11];
  for (BoundedText<10>& line : lines) {
    if (DropFileAtEnd()) Malformed("fewer than 11 lines");
    ReadDropLine(line);
  }
  CloseDropFile();
  uint32_t commType = 0, handle = 0;
  if (!ParseCount(lines[0], &commType) || commType > 2) Malformed("line 1, the comm type, is not 0, 1 or 2");
  if (commType == 2 && !ParseCount(lines[1], &handle)) Malformed("line 2, the handle, is not a number");
  switch (platform::PrepareDoor32Line(static_cast<uint16_t>(commType), handle)) {
    case platform::ErrNone: break;
    case platform::ErrInvalidHandle: Malformed("line 2, the handle, is not an open connection");
    default: Malformed("this program reads no DOOR32.SYS here; name the board's DOOR.SYS instead");
  }
  Settings.PortNumber = commType == 0 ? 0 : 1;
  Settings.LocalFlag = commType == 0;
  Settings.BaudRate = ParseNumber(lines[2]);
  Settings.MinutesLeft = ParseNumber(lines[8]);
  Settings.AnsiFlag = ParseNumber(lines[9]) >= 1;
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

bool NameDropFile(const char* path, uint16_t length) {
  if (length >= sizeof DropFilePath) return false;
  char named[sizeof DropFilePath];
  for (uint16_t i = 0; i < length; i++) named[i] = path[i];
  named[length] = '\0';
  uint8_t attributes = 0;
  if (platform::FileAttributes(named, &attributes) != 0) return false;
  if (attributes & (platform::AttrDirectory | platform::AttrVolume)) return false;
  for (uint16_t i = 0; i <= length; i++) DropFilePath[i] = named[i];
  DropFileNamed = true;
  return true;
}

void ReadDropFile() {
  Port.PortOpen = false;
  // A drop file with no line at all runs no group: these are the settings it gives.
  Settings = CallSettings{};
  if (IsDoor32Name()) {
    ReadDoor32();
    return;
  }
  OpenDropFile();
  if (!ReadLongForm()) ReadSixLineGroups();
  CloseDropFile();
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
