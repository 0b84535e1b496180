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
    "Usage: phonedoor [DROPFILE] [--directory PATH]",
    "A shared directory of bulletin boards' telephone numbers, run by the board as a door.",
    "",
    "  DROPFILE          the board's DOOR.SYS or DOOR32.SYS (default: DOOR.SYS in the",
    "                    current directory)",
    "  --directory PATH  the directory of the shared PHONE.LST (default: the current",
    "                    directory, then each directory of PATH)",
    "  --help            show this and end",
    "  --version         show the version and end",
    "",
    "On Linux PHONEDOOR_COM1 and PHONEDOOR_COM2 say which line each port is; see phonedoor(1).",
};

// The argument being read, as a C string cut to its buffer.
constinit char Argument[256] = {};

// Reads argument n into Argument; its full length.
uint16_t ReadArgument(uint16_t n) {
  uint16_t length = platform::GetArgument(n, Argument, sizeof Argument - 1);
  Argument[length < sizeof Argument ? length : sizeof Argument - 1] = '\0';
  return length;
}

bool Is(const char* option) {
  const char* argument = Argument;
  for (; *option; argument++, option++)
    if (*argument != *option) return false;
  return *argument == '\0';
}

void PassOver(const char* why) { ConsoleNote({"Argument ", Argument, ": ", why}); }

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
  bool dropFile = false;
  uint16_t count = platform::ArgumentCount();
  for (uint16_t n = 0; n < count; n++) {
    uint16_t length = ReadArgument(n);
    if (Is("--help")) ShowHelp();
    if (Is("--version")) ShowVersion();
    if (Is("--directory")) TakeDirectory(++n);
    else if (!dropFile && NameDropFile(Argument, length)) dropFile = true;
    else PassOver("not an existing drop file nor an option; passed over");
  }
}
