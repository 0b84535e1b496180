// The entry, the directory search along PATH, the banner and the menu; see main.h.
#include "phonedir/main.h"

#include "base/runtime_error.h"
#include "door/caller_link.h"
#include "door/dialogue.h"
#include "door/drop_file.h"
#include "phonedir/add_entry.h"
#include "phonedir/change_log.h"
#include "phonedir/command_line.h"
#include "phonedir/delete_entry.h"
#include "phonedir/directory_file.h"
#include "phonedir/listings.h"
#include "platform/platform.h"

constinit FilePath DirectoryPath;

namespace {

using Operation = void (*)();

// The operations of choices "1" to "6"; an empty slot just redraws the menu.
constexpr Operation ChoiceTable[6] = {AddEntry, AskAndDeleteEntry, ListAllEntries, ListByAreaCode, ListByBoardType, SearchEntries};

// A row of the menu screen, as wide as its widest: a wider bound would be bytes of the PC's program
// that no row uses.
using MenuRow = BoundedText<50>;

constexpr MenuRow MenuLines[7] = {
    "          1.  Add a new telephone number",
    "          2.  Delete an existing telephone number",
    "          3.  List all the telephone numbers",
    "          4.  List telephone numbers by area code",
    "          5.  List telephone numbers by board type",
    "          6.  Search for a specific string",
    "          7.  Exit this program",
};

constexpr char Notice[] = "Freeware - share it with any sysop";
static_assert(sizeof Notice - 1 == 34, "the notice keeps banner line 4 at 69 columns");

bool IsFoundFile(const char* path) {
  uint8_t attributes = 0;
  if (DirectoryAttributes(path, &attributes) != 0) return false;
  return (attributes & (platform::AttrDirectory | platform::AttrVolume)) == 0;
}

// A replace cut short may have left the file under its backup name alone: it is put back first, and
// the platform tells the sysop.
void Restore(const char* path) { CheckIo(platform::FileRestore(path), "restoring PHONE.LST"); }

// A folder of PATH holds the file, or its backup, which then is put back.
bool TryCandidate(const char* folder, uint16_t length) {
  FilePath candidate;
  if (!JoinFilePath(candidate, folder, length, DirectoryName)) return false;
  Restore(candidate.text);
  if (!IsFoundFile(candidate.text)) return false;
  DirectoryPath = candidate;
  return true;
}

// The file that --directory names takes the place of the search; its backup is put back first.
bool UseDirectoryArgument() {
  if (DirectoryArgument.Empty()) return false;
  DirectoryPath = DirectoryArgument;
  Restore(DirectoryPath.text);
  return true;
}

void SendBlankLines() {
  SendLine("                                                            ");
  SendLine(" ");
}

// A run of 59 double horizontal bars between two corners.
void SendBorder(const BoundedText<255>& lead, uint8_t left, uint8_t right) {
  BoundedText<255> line = lead;
  line.Append(left);
  for (int i = 0; i < 59; i++) line.Append(0xCD);
  line.Append(right);
  SendLine(line);
}

void SendNoticeLine(const BoundedText<255>& lead, const BoundedText<255>& trail) {
  BoundedText<255> line = lead;
  line.AppendText(BoundedText<34>(Notice));
  line.AppendText(trail);
  SendLine(line);
}

}  // namespace

// A backup in the current directory is a node's own leftover more often than the shared file: it
// counts only when no folder of PATH holds the file or its backup.
void LocateDirectory() {
  ForgetDirectoryLock();
  if (UseDirectoryArgument()) return;
  DirectoryPath = FilePath(DirectoryName);
  if (IsFoundFile(DirectoryName)) return;
  char entry[FilePath::Capacity + 1];
  uint16_t length = 0;
  for (uint32_t next = 0; platform::NextPathEntry(&next, entry, sizeof entry, &length);)
    if (length < sizeof entry && TryCandidate(entry, length)) return;
  Restore(DirectoryName);
}

void ShowBanner() {
  if (Settings.AnsiFlag) {
    SendBorder("        \x1b[0;1;34;40m", 0xD5, 0xB8);
    SendLine("        \xB3\x1b[19C\x1b[33mMarvolen Version 3.0\x1b[20C\x1b[34m\xB3");
    SendLine("\x1b[8C\xB3 \x1b[36m\xDD \xDC \xDC \xDC \xDE\x1b[9CTandrel  Enterprises\x1b[10C\xDD \xDC \xDC \xDC \xDE \x1b[34m\xB3");
    SendNoticeLine("\x1b[8C\xB3 \x1b[36m\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB   \x1b[37m",
                   "  \x1b[36m\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\x1b[34m \xB3");
    SendBorder("\x1b[8C", 0xD4, 0xBE);
    return;
  }
  SendBorder("        ", 0xD5, 0xB8);
  SendLine("        \xB3                   Marvolen Version 3.0                    \xB3");
  SendLine("        \xB3 \xDD \xDC \xDC \xDC \xDE         Tandrel  Enterprises          \xDD \xDC \xDC \xDC \xDE \xB3");
  SendNoticeLine("        \xB3 \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB   ", "  \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB \xB3");
  SendBorder("        ", 0xD4, 0xBE);
}

void MainMenu() {
  for (;;) {
    ClearScreen();
    ShowBanner();
    if (Settings.AnsiFlag) SetColour('C');
    SendBlankLines();
    if (Settings.AnsiFlag) SetColour('Y');
    for (const MenuRow& line : MenuLines) SendLine(line);
    SendLine("  ");
    if (Settings.AnsiFlag) SetColour('G');
    uint8_t choice = PromptKey("          Your choice (1-7): ");
    if (choice < '1' || choice > '6') return;
    if (Operation operation = ChoiceTable[choice - '1']) operation();
  }
}

void PhoneDoorMain() {
  ReadCommandLine();
  ReadDropFile();
  if (!OpenPort(Settings.PortNumber, Settings.BaudRate, 'N', 8, 1)) platform::Exit(0);
  LogCallStart();
  ClearScreen();
  if (!CarrierPresent()) {
    SayHowTheCallEnds("a hang-up");
    DoorExit();
  }
  LocateDirectory();
  MainMenu();
  DoorExit();
}
