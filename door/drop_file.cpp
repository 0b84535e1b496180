// The drop file's readers: which file, its two DOOR.SYS forms and DOOR32.SYS, and the number rule.
#include "door/drop_file.h"

#include "base/console_note.h"
#include "base/runtime_error.h"
#include "base/text_file.h"
#include "door/caller_link.h"
#include "platform/platform.h"

namespace {

int16_t DigitValue(uint8_t c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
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
    if (lines == 1) found.BaudRate = ParseNumber(BoundedText<5>(line));
    if (lines == 18) found.MinutesLeft = ParseNumber(BoundedText<5>(line));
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
  Settings.BaudRate = ParseNumber(BoundedText<5>(lines[2]));
  Settings.MinutesLeft = ParseNumber(BoundedText<5>(lines[8]));
  Settings.AnsiFlag = ParseNumber(BoundedText<5>(lines[9])) >= 1;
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
  // The first step of a call: no line is open yet, and the mark says so; the line itself is not touched.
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

