// The drop file's readers: which file, its two DOOR.SYS forms, DOOR32.SYS and DORINFOn.DEF, the
// caller and the node they name, and the number rule.
#include "door/drop_file.h"

#include "base/console_note.h"
#include "base/file_path.h"
#include "base/runtime_error.h"
#include "base/text_file.h"
#include "door/caller_link.h"
#include "platform/platform.h"

constinit CallerIdentity Caller;

namespace {

// The node --node gave; 0 for none.
constinit uint16_t GivenNode = 0;

int16_t DigitValue(uint8_t c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr char Where[] = "ReadDropFile";

// The drop file: DOOR.SYS in the current directory unless the command line named another.
constinit FilePath DropFilePath;
constinit TextFile DropFile;

bool DropFileNamed() { return !DropFilePath.Empty(); }

const char* DropFileName() { return DropFileNamed() ? DropFilePath.text : "DOOR.SYS"; }

// Whether the name of the drop file the command line named, its folder aside, is pattern.
bool DropFileIs(const char* pattern) {
  return NameIs(DropFilePath.text + platform::FolderLength(DropFilePath.text), pattern);
}

void OpenDropFile() {
  uint16_t error = TextOpenRead(DropFile, DropFileName(), platform::DropFileLinesEndAtLf ? LineEnds::CrOrLf : LineEnds::CrOnly);
  if (error == 0) return;
  ConsoleNote({"Cannot open the drop file ", DropFileName(), DropFileNamed() ? "" : " in the current directory"});
  RuntimeError(error, Where);
}

bool DropFileAtEnd() {
  bool atEnd = false;
  CheckIo(TextAtEnd(DropFile, &atEnd), Where);
  return atEnd;
}

// One reader for the lines of every bound: a copy for each would cost the PC's program its bytes.
void ReadDropBytes(uint8_t* chars, uint16_t cap, uint8_t* length) {
  uint16_t read = 0;
  CheckIo(TextReadLine(DropFile, chars, cap, &read), Where);
  *length = static_cast<uint8_t>(read);
}

template <uint16_t N>
void ReadDropLine(BoundedText<N>& line) {
  ReadDropBytes(line.chars, N, &line.length);
}

uint16_t NodeOf(const BoundedText<10>& line) { return static_cast<uint16_t>(ParseNumber(BoundedText<5>(line))); }

void ForgetCaller() {
  Caller.name.Clear();
  Caller.realName.Clear();
  Caller.node = 0;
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

// The long DOOR.SYS that boards write today: line 1 names the port as COM0: to COM99999:, the colon
// left out by some boards, and there are at least 31 lines. No six-line file, nor one of a few
// groups, looks like that.
constexpr uint16_t LongFormLines = 31;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// A count of decimal digits only, at most nine of them, from start up to end of text.
bool ParseCount(const BoundedText<10>& text, uint16_t start, uint16_t end, uint32_t* value) {
  if (start >= end || text.Full()) return false;
  *value = 0;
  for (uint16_t i = start; i < end; i++) {
    if (!IsDigit(text[i])) return false;
    *value = *value * 10 + (text[i] - '0');
  }
  return true;
}

// A port named as COM and digits, which end at end: the number they give, in 16 bits.
bool ComPort(const BoundedText<10>& line, uint16_t end, int16_t* port) {
  uint32_t number = 0;
  if (end < 3 || line[0] != 'C' || line[1] != 'O' || line[2] != 'M' || !ParseCount(line, 3, end, &number)) return false;
  *port = static_cast<int16_t>(number & 0xFFFF);
  return true;
}

bool LongFormPort(const BoundedText<10>& line, int16_t* port) {
  uint16_t length = line.Length();
  if (length > 0 && line[length - 1] == ':') length--;
  return length <= 8 && ComPort(line, length, port);
}

// Takes the settings of a long DOOR.SYS, when the open drop file is one: line 2 the speed, line 4 the
// node, line 10 the caller's name, line 19 the minutes left, line 20 GR for ANSI graphics.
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
    if (lines == 9) ReadDropLine(Caller.name);
    else ReadDropLine(line);
    if (lines == 1) found.BaudRate = ParseNumber(BoundedText<5>(line));
    if (lines == 3) Caller.node = NodeOf(line);
    if (lines == 18) found.MinutesLeft = ParseNumber(BoundedText<5>(line));
    if (lines == 19) found.AnsiFlag = line == BoundedText<2>("GR");
  }
  if (!named || lines != LongFormLines) return false;
  found.LocalFlag = found.PortNumber == 0;
  Settings = found;
  return true;
}

// Tells the sysop when the form of a six-line DOOR.SYS, not its port line, made a local call: a last
// group cut short, such as an extra line end makes, after a group that was a remote call.
void TellLocalForm() {
  CheckIo(TextRewind(DropFile), Where);
  BoundedText<10> line, ports[2];
  uint16_t lines = 0;
  for (; !DropFileAtEnd(); lines++) {
    ReadDropLine(line);
    if (lines % 6 == 1) ports[lines / 6 % 2] = line;
  }
  if (lines <= 6 || lines % 6 == 0 || ParseNumber(BoundedText<5>(ports[(lines / 6 - 1) % 2])) == 0) return;
  char name[FilePath::Capacity + 1];
  platform::FoundName(DropFileName(), name, sizeof name);
  ConsoleNote({"Drop file ", name, ": read as a local call, as its last group of six lines is cut short"});
}

// A drop file that cannot be followed never turns into a local call: the door says why and ends.
[[noreturn]] void Malformed(const char* what) {
  ConsoleNote({"Drop file ", DropFileName(), ": ", what});
  platform::Exit(1);
}

// The last name, read on into Caller.name after the first and a blank: one name, as the board shows
// it, with no blank where either is missing.
void ReadLastName() {
  BoundedText<CallerNameLength>& whole = Caller.name;
  uint8_t first = whole.length;
  if (first) whole.Append(' ');
  uint8_t last = 0;
  ReadDropBytes(whole.chars + whole.length, CallerNameLength - whole.length, &last);
  whole.length = last ? static_cast<uint8_t>(whole.length + last) : first;
}

// The first count lines of a drop file that must have as many: line name whole (to its bound) into
// Caller.name and the line after it into Caller.realName, or on into Caller.name when it is the last
// name, every other cut to ten characters.
void ReadFixedLines(BoundedText<10>* lines, uint16_t count, const char* tooFew, uint16_t name, bool lastName) {
  OpenDropFile();
  for (uint16_t i = 0; i < count; i++) {
    if (DropFileAtEnd()) Malformed(tooFew);
    if (i == name) ReadDropLine(Caller.name);
    else if (i == name + 1 && lastName) ReadLastName();
    else if (i == name + 1) ReadDropLine(Caller.realName);
    else ReadDropLine(lines[i]);
  }
  CloseDropFile();
}

// Line 1 the comm type (0 local, 1 serial, 2 telnet), line 2 the handle, line 3 the speed, line 6
// the caller's real name, line 7 the handle, line 9 the minutes left, line 10 the emulation (1 or more
// takes ANSI), line 11 the node. A comm type of 0 is a remote call all the same when the platform
// finds the caller's connection under the handle: a board may write 0 for every caller.
void ReadDoor32() {
  BoundedText<10> lines[11];
  ReadFixedLines(lines, 11, "fewer than 11 lines", 5, false);
  // The real name comes first, then the handle.
  BoundedText<CallerNameLength> alias = Caller.realName;
  Caller.realName = Caller.name;
  Caller.name = alias;
  uint32_t commType = 0, count = 0;
  if (!ParseCount(lines[0], 0, lines[0].Length(), &commType) || commType > 2)
    Malformed("line 1, the comm type, is not 0, 1 or 2");
  // A board with no connection to hand over writes -1 (or 0), as no descriptor is ever negative.
  bool negative = lines[1][0] == '-';
  bool number = ParseCount(lines[1], negative, lines[1].Length(), &count);
  int32_t handle = number && !negative ? static_cast<int32_t>(count) : -1;
  bool remote = false;
  if (platform::PrepareDoor32Line(static_cast<uint16_t>(commType), handle, &remote) != platform::ErrNone)
    Malformed(number ? "line 2, the handle, is not an open connection" : "line 2, the handle, is not a number");
  Settings.PortNumber = remote ? 1 : 0;
  Settings.LocalFlag = !remote;
  Settings.BaudRate = ParseNumber(BoundedText<5>(lines[2]));
  Settings.MinutesLeft = ParseNumber(BoundedText<5>(lines[8]));
  Settings.AnsiFlag = ParseNumber(BoundedText<5>(lines[9])) >= 1;
  Caller.node = NodeOf(lines[10]);
}

// Line 4 the port (COM0 a local call, COM2 the second port, any other number the first), line 5 the
// speed before its blank ("2400 BAUD,N,8,1"), lines 7 and 8 the caller's first and last name, line 10
// the graphics (1 or more takes ANSI: boards write 1 or 2 for a caller with colour), line 12 the
// minutes left; the node is the n of the file's name.
void ReadDorInfo() {
  BoundedText<10> lines[12];
  ReadFixedLines(lines, 12, "fewer than 12 lines", 6, true);
  Caller.node = static_cast<uint16_t>(DropFilePath.text[platform::FolderLength(DropFilePath.text) + 7] - '0');
  if (!ComPort(lines[3], lines[3].Length(), &Settings.PortNumber)) Malformed("line 4 is not COM and a number");
  Settings.LocalFlag = Settings.PortNumber == 0;
  BoundedText<10> speed = lines[4];
  for (uint16_t i = speed.Length(); i > 0; i--)  // cut at its first blank
    if (speed[i - 1] == ' ') speed.Cut(i - 1);
  Settings.BaudRate = ParseNumber(BoundedText<5>(speed));
  Settings.AnsiFlag = ParseNumber(BoundedText<5>(lines[9])) >= 1;
  Settings.MinutesLeft = ParseNumber(BoundedText<5>(lines[11]));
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

bool EndsLikeDropFile(const char* word, uint16_t length) {
  return length >= 4 && (NameIs(word + length - 4, ".SYS") || NameIs(word + length - 4, ".DEF"));
}

const char* DropFileInUse() { return DropFileName(); }

bool NameDropFile(const char* path, uint16_t length) { return CopyFilePath(DropFilePath, path, length); }

void GiveNode(uint16_t node) { GivenNode = node; }

void ReadDropFile() {
  // A drop file with no line at all runs no group: these are the settings it gives.
  Settings = CallSettings{};
  ForgetCaller();
  // Known by their names alone: eleven lines of DOOR32.SYS are a plausible DOOR.SYS too.
  if (DropFileIs("DOOR32.SYS")) {
    if (!platform::ReadsDoor32) Malformed("this program reads no DOOR32.SYS here; name the board's DOOR.SYS instead");
    ReadDoor32();
  }
  else if (DropFileIs("DORINFO#.DEF")) ReadDorInfo();
  else {
    OpenDropFile();
    if (!ReadLongForm()) {
      ForgetCaller();
      ReadSixLineGroups();
      if (platform::TellsDropFileForm && Settings.LocalFlag) TellLocalForm();
    }
    CloseDropFile();
  }
  if (GivenNode != 0) Caller.node = GivenNode;
}
