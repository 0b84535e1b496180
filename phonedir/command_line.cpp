// The command line; see command_line.h.
#include "phonedir/command_line.h"

#include "base/console_note.h"
#include "door/caller_link.h"
#include "platform/platform.h"

constinit FilePath DirectoryArgument;

namespace {

// Kept equal to the package's version by the install test.
constexpr char VersionLine[] = "phonedoor 1.0.0";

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

// One argument, cut to the bound; *length is its full length.
BoundedText<255> Argument(uint16_t n, uint16_t* length) {
  static char chars[255];
  *length = platform::GetArgument(n, chars, sizeof chars);
  return BoundedText<255>(chars, *length < sizeof chars ? *length : sizeof chars);
}

bool Is(const BoundedText<255>& argument, const char* option) {
  uint16_t i = 0;
  for (; option[i]; i++)
    if (i >= argument.Length() || argument[i] != static_cast<uint8_t>(option[i])) return false;
  return i == argument.Length();
}

void PassOver(const BoundedText<255>& argument, const char* why) {
  char chars[256];
  argument.CopyToC(chars);
  ConsoleNote({"Argument ", chars, ": ", why});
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
  if (length > FilePath::Capacity || !IsDirectory(path.text))
    return PassOver(Argument(n, &length), "not a directory; --directory is passed over");
  DirectoryArgument = path;
}

}  // namespace

void ReadCommandLine() {
  bool dropFile = false;
  uint16_t count = platform::ArgumentCount();
  for (uint16_t n = 0; n < count; n++) {
    uint16_t length = 0;
    BoundedText<255> argument = Argument(n, &length);
    if (Is(argument, "--help")) ShowHelp();
    if (Is(argument, "--version")) ShowVersion();
    if (Is(argument, "--directory")) TakeDirectory(++n);
    else if (!dropFile && length <= argument.Capacity &&
             NameDropFile(reinterpret_cast<const char*>(argument.chars), argument.Length()))
      dropFile = true;
    else PassOver(argument, "not an existing drop file nor an option; passed over");
  }
}
