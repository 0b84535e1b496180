// The command line; see command_line.h.
#include "phonedir/command_line.h"

#include "base/console_note.h"
#include "door/drop_file.h"
#include "platform/platform.h"

constinit FilePath DirectoryArgument;

namespace {

// The version comes from the build (the project's version in CMakeLists.txt).
constexpr char VersionLine[] = "phonedoor " PHONEDOOR_VERSION;

constexpr const char* HelpLines[] = {
    "Usage: phonedoor [DROPFILE] [--directory PATH] [--line LINE] [--log FILE]",
    "A shared directory of bulletin boards' telephone numbers, run by the board as a door.",
    "",
    "  DROPFILE          the board's DOOR.SYS or DOOR32.SYS (default: DOOR.SYS in the",
    "                    current directory)",
    "  --directory PATH  the directory of the shared PHONE.LST (default: the current",
    "                    directory, then each directory of PATH)",
    "  --line LINE       the caller's line, as PHONEDOOR_COM1 names one (Linux)",
    "  --log FILE        the door's messages go to the end of FILE (Linux)",
    "  --help            show this and end",
    "  --version         show the version and end",
    "",
    "On Linux PHONEDOOR_COM1 and PHONEDOOR_COM2 say which line each port is; see phonedoor(1).",
};

// The argument being read, as a C string cut to its buffer, and its full length.
constinit char Argument[256] = {};
constinit uint16_t ArgumentLength = 0;

// Reads argument n into Argument; its full length.
uint16_t ReadArgument(uint16_t n) {
  ArgumentLength = platform::GetArgument(n, Argument, sizeof Argument - 1);
  Argument[ArgumentLength < sizeof Argument ? ArgumentLength : sizeof Argument - 1] = '\0';
  return ArgumentLength;
}

bool Is(const char* option) {
  const char* argument = Argument;
  for (; *option; argument++, option++)
    if (*argument != *option) return false;
  return *argument == '\0';
}

void PassOver(const char* why) { ConsoleNote({"Argument ", Argument, ": ", why}); }

// The switches that say where the door's line and its messages are, taken before any other word
// wherever they stand, so that nothing the door says goes elsewhere.
constexpr const char* HandoverNames[] = {"--line", "--log"};
constexpr uint16_t (*HandoverTakes[])(const char*) = {platform::NameLine, platform::NameLog};

// The value of switch name when Argument is it, after an '=' or as the next word (then read into
// Argument, and *n moved to it); nullptr when Argument is another word. A value cut to the buffer, or
// past the last word, reads as empty.
const char* SwitchValue(const char* name, uint16_t* n) {
  const char* rest = Argument;
  while (*name)
    if (*rest++ != *name++) return nullptr;
  if (*rest == '\0') rest = (ReadArgument(++*n), Argument);
  else if (*rest++ != '=') return nullptr;
  return ArgumentLength < sizeof Argument ? rest : "";
}

[[noreturn]] void Refuse(std::initializer_list<const char*> pieces) {
  ConsoleNote(pieces);
  platform::Exit(1);
}

void Hand(uint16_t i, const char* value) {
  if (*value == '\0') Refuse({HandoverNames[i], " needs a value of 1 to 255 characters"});
  uint16_t error = HandoverTakes[i](value);
  if (error == platform::ErrInvalidFunction)
    ConsoleNote({"Argument ", HandoverNames[i], ": not taken here; passed over"});
  else if (error != platform::ErrNone) Refuse({"--log ", value, ": the door cannot write there"});
}

// Whether word *n, read into Argument, is one of those switches; the first pass hands them over and
// the second passes over them.
bool Handover(uint16_t* n, bool take) {
  for (uint16_t i = 0; i < 2; i++) {
    const char* value = SwitchValue(HandoverNames[i], n);
    if (value == nullptr) continue;
    if (take) Hand(i, value);
    return true;
  }
  return false;
}

[[noreturn]] void ShowHelp() {
  for (const char* line : HelpLines) platform::ConsoleAnswer(line);
  platform::Exit(0);
}

[[noreturn]] void ShowVersion() {
  platform::ConsoleAnswer(VersionLine);
  platform::Exit(0);
}

bool IsDirectory(const char* path) {
  uint8_t attributes = 0;
  return platform::FileAttributes(path, &attributes) == 0 && (attributes & platform::AttrDirectory);
}

// Read as a path of its own: a directory may be longer than any other argument.
void TakeDirectory(uint16_t n) {
  if (n >= platform::ArgumentCount()) return ConsoleNote({"--directory needs the directory of PHONE.LST after it"});
  FilePath path;
  uint16_t length = platform::GetArgument(n, path.text, FilePath::Capacity);
  if (length > FilePath::Capacity || !IsDirectory(path.text)) {
    ReadArgument(n);
    return PassOver("not a directory; --directory is passed over");
  }
  DirectoryArgument = path;
}

}  // namespace

void ReadCommandLine() {
  uint16_t count = platform::ArgumentCount();
  for (uint16_t n = 0; n < count; n++) {
    ReadArgument(n);
    Handover(&n, true);
  }
  bool dropFile = false;
  for (uint16_t n = 0; n < count; n++) {
    uint16_t length = ReadArgument(n);
    if (Handover(&n, false)) continue;
    if (Is("--help")) ShowHelp();
    if (Is("--version")) ShowVersion();
    if (Is("--directory")) TakeDirectory(++n);
    else if (!dropFile && NameDropFile(Argument, length)) dropFile = true;
    else PassOver("not an existing drop file nor an option; passed over");
  }
}
