// The command line; see command_line.h.
#include "phonedir/command_line.h"

#include "base/console_note.h"
#include "door/drop_file.h"
#include "phonedir/directory_file.h"
#include "phonedir/main.h"
#include "platform/platform.h"

constinit FilePath DirectoryArgument;

namespace {

// The version comes from the build (the project's version in CMakeLists.txt).
constexpr char VersionLine[] = "phonedoor " PHONEDOOR_VERSION;

constexpr const char* HelpLines[] = {
    "Usage: phonedoor [DROPFILE] [--directory PATH] [--node N] [--line LINE] ...",
    "A shared directory of bulletin boards' telephone numbers, run by the board as a door.",
    "",
    "  DROPFILE          DOOR.SYS, DOOR32.SYS or DORINFO1.DEF (default: DOOR.SYS in",
    "                    the current directory)",
    "  --directory PATH  the shared PHONE.LST, or its folder (default: the current",
    "                    directory, then each directory of PATH)",
    "  --node N          the node (default: the drop file's)",
    "  --line LINE       the caller's line, as PHONEDOOR_COM1 names one (Linux)",
    "  --log FILE        the door's messages go to the end of FILE (Linux)",
    "  --help            show this and end",
    "  --version         show the version and end",
    "",
    "On Linux PHONEDOOR_COM1 and PHONEDOOR_COM2 say which line each port is; see phonedoor(1).",
};

// The argument being read, as a C string cut to its buffer, which holds a switch and a whole path.
constinit char Argument[sizeof "--directory=" + FilePath::Capacity] = {};
// Its full length, which may not fit.
constinit uint16_t ArgumentLength = 0;

void ReadArgument(uint16_t n) {
  ArgumentLength = platform::GetArgument(n, Argument, sizeof Argument - 1);
  Argument[ArgumentLength < sizeof Argument ? ArgumentLength : sizeof Argument - 1] = '\0';
}

void PassOver(const char* word, const char* why) { ConsoleNote({"Argument ", word, ": ", why}); }

constexpr char TooLong[] = ": too long a path: ";

// The switch being taken, as its messages name it: the switch itself, or where the configuration
// file gave its value.
constinit const char* SwitchName = "";

// A set-up mistake: the door ends at once, before the caller sees anything, with one line. The value
// comes last, so that the line's bound cuts nothing else.
[[noreturn]] void Refuse(const char* what, const char* why, const char* value) {
  ConsoleNote({what, why, value});
  platform::Exit(1);
}

[[noreturn]] void ShowHelp(const char*, uint16_t) {
  for (const char* line : HelpLines) platform::ConsoleAnswer(line);
  platform::Exit(0);
}

[[noreturn]] void ShowVersion(const char*, uint16_t) {
  platform::ConsoleAnswer(VersionLine);
  platform::Exit(0);
}

// The folder that path names its file in is there (a bare name's is the current directory). Asked
// for on its own: a missing folder is "file not found" on Linux and in DOSBox, as a missing file is.
// DirectoryArgument holds the folder's path meanwhile.
bool FolderOfPathExists(const char* path) {
  uint8_t attributes = platform::AttrDirectory;
  uint16_t length = platform::FolderLength(path);
  return CopyFilePath(DirectoryArgument, path, length) &&
         (length == 0 || platform::FileAttributes(DirectoryArgument.text, &attributes) == 0) &&
         (attributes & platform::AttrDirectory);
}

// The folder of the directory file, or the file itself: PHONE.LST in any case, made yet or not in a
// folder that is there. Any other file would be written into as a directory (a drop file named by
// mistake), and a path to nothing would leave each node a PHONE.LST of its own: both end the door.
void TakeDirectory(const char* value, uint16_t length) {
  uint8_t attributes = 0;
  const char* why = TooLong;
  if (length <= FilePath::Capacity) {
    bool there = DirectoryAttributes(value, &attributes) == 0;
    if (there && attributes & platform::AttrDirectory) {
      if (JoinFilePath(DirectoryArgument, value, length, DirectoryName)) return;
    } else if (NameIs(value + platform::FolderLength(value), DirectoryName) && (there || FolderOfPathExists(value))) {
      CopyFilePath(DirectoryArgument, value, length);
      return;
    } else {
      why = there ? ": rename it PHONE.LST, or give its folder: " : ": no folder nor file at ";
    }
  }
  Refuse(SwitchName, why, value);
}

bool IsNumber(const char* word) {
  if (*word == '\0') return false;
  for (; *word; word++)
    if (*word < '0' || *word > '9') return false;
  return true;
}

// A node number is the board's, as it numbers its nodes: digits only, from 1 to 65535.
void TakeNode(const char* value, uint16_t) {
  constexpr uint32_t NoNode = 0x10000;
  uint32_t node = 0;
  for (const char* c = value; *c && node < NoNode; c++)
    node = *c >= '0' && *c <= '9' ? node * 10 + static_cast<uint32_t>(*c - '0') : NoNode;
  if (node - 1 >= NoNode - 1) Refuse(SwitchName, ": not a node number: ", value);
  GiveNode(static_cast<uint16_t>(node));
}

constexpr char LineTooLong[] = ": too long a value: ";
constexpr char LogNotWritten[] = ": the door cannot write to ";

// --line and --log, which the platform takes; a system that takes neither passes them over. One
// body for each, so that where the platform's answer is known at the build nothing else is left.
template <uint16_t (*Hand)(const char*), const char* Why>
void TakeHandedOver(const char* value, uint16_t) {
  uint16_t error = Hand(value);
  if (error == platform::ErrInvalidFunction) PassOver(SwitchName, "not taken here; passed over");
  else if (error != platform::ErrNone) Refuse(SwitchName, Why, value);
}

// The switches the door takes, each with what takes it.
struct Switch {
  const char* name;
  // Takes the value (NUL-terminated, length its full length), or ends the program.
  void (*take)(const char* value, uint16_t length);
  // The value follows as the next word, or after '=' in the switch's own.
  bool hasValue;
  // Taken in a pass of its own before any other word: it says where the door's messages go, or its
  // line, so nothing is said before it is known.
  bool first;
  // A configuration file may give it, for a door entry too short to hold it (the name after "--").
  bool configured;
};

constexpr Switch Switches[] = {
    {.name = "--help", .take = ShowHelp, .hasValue = false, .first = false, .configured = false},
    {.name = "--version", .take = ShowVersion, .hasValue = false, .first = false, .configured = false},
    {.name = "--directory", .take = TakeDirectory, .hasValue = true, .first = false, .configured = true},
    {.name = "--node", .take = TakeNode, .hasValue = true, .first = false, .configured = false},
    {.name = "--line",
     .take = TakeHandedOver<platform::NameLine, LineTooLong>,
     .hasValue = true,
     .first = true,
     .configured = false},
    {.name = "--log",
     .take = TakeHandedOver<platform::NameLog, LogNotWritten>,
     .hasValue = true,
     .first = true,
     .configured = true},
};

// Which switches the command line gave: the configuration file gives only the others.
constinit bool Given[sizeof Switches / sizeof Switches[0]] = {};

// The switch that Argument is, and where its value starts in it: after the '=', or 0 for a value
// in the next word.
const Switch* FindSwitch(uint16_t* at) {
  for (const Switch& option : Switches) {
    uint16_t i = 0;
    while (option.name[i] && Argument[i] == option.name[i]) i++;
    if (option.name[i]) continue;
    *at = Argument[i] == '=' && option.hasValue ? static_cast<uint16_t>(i + 1) : 0;
    if (Argument[i] == '\0' || *at) return &option;
  }
  return nullptr;
}

[[noreturn]] void NeedsValue() { Refuse(SwitchName, " needs a value", ""); }

// Runs the switch of word n when this is its pass; the index of the last word it took. Past the last
// word the value reads as empty.
uint16_t TakeSwitch(const Switch& option, uint16_t at, uint16_t n, bool firstPass) {
  if (option.hasValue && at == 0) ReadArgument(++n);
  if (option.first != firstPass) return n;
  if constexpr (platform::ReadsConfiguration) Given[&option - Switches] = true;
  SwitchName = option.name;
  if (option.hasValue && at == ArgumentLength) NeedsValue();
  option.take(Argument + at, static_cast<uint16_t>(ArgumentLength - at));
  return n;
}

// The values the configuration file gives the switches of this pass that the command line left out.
void TakeConfigured(bool firstPass) {
  for (const Switch& option : Switches) {
    if (!option.configured || option.first != firstPass || Given[&option - Switches]) continue;
    const char* value = platform::ConfiguredValue(option.name + 2, &SwitchName);
    if (value == nullptr) continue;
    uint16_t length = 0;
    while (value[length] != '\0') length++;
    if (length == 0) NeedsValue();
    option.take(value, length);
  }
}

// A word that is no switch: the drop file when it names a file, or when it is plainly a path (a
// missing one is then the run-time report when it is read); a folder is never one.
bool TakeDropFile() {
  // A word too long for the buffer is known by the part of it that is there.
  uint16_t stored = ArgumentLength < sizeof Argument ? ArgumentLength : sizeof Argument - 1;
  bool path = platform::IsPathWord(Argument) || EndsLikeDropFile(Argument, stored);
  if (ArgumentLength > FilePath::Capacity) {
    if (path) Refuse("Drop file", TooLong, Argument);
    return false;
  }
  uint8_t attributes = 0;
  bool found = platform::FileAttributes(Argument, &attributes) == 0;
  if (found ? attributes & (platform::AttrDirectory | platform::AttrVolume) : !path) return false;
  return NameDropFile(Argument, ArgumentLength);
}

// One pass over the words: the first takes only the switches marked first; the second all else.
void ReadWords(bool firstPass) {
  bool dropFile = false;
  uint16_t count = platform::ArgumentCount();
  for (uint16_t n = 0; n < count; n++) {
    ReadArgument(n);
    uint16_t at = 0;
    if (const Switch* option = FindSwitch(&at)) n = TakeSwitch(*option, at, n, firstPass);
    else if (firstPass || IsNumber(Argument)) continue;  // a number: a node or a handle of the board's, no word
    else if (!dropFile && !platform::IsSwitchWord(Argument) && TakeDropFile()) dropFile = true;
    else PassOver(Argument, "not an existing drop file nor an option; passed over");
  }
}

// One pass over the words, then what the configuration file gives for the same pass.
void ReadPass(bool firstPass) {
  ReadWords(firstPass);
  if constexpr (platform::ReadsConfiguration) TakeConfigured(firstPass);
}

}  // namespace

void ReadCommandLine() {
  ReadPass(true);
  ReadPass(false);
}
