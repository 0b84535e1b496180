// The add dialogue; see add_entry.h. The directory file is opened once before the first question
// and stays open through every pass, so that nothing reaches it before the caller accepts a line.
#include "phonedir/add_entry.h"

#include "door/caller_link.h"
#include "door/dialogue.h"
#include "phonedir/directory_file.h"

namespace {

constinit TextFile Directory;

void Colour(char letter) {
  if (Settings.AnsiFlag) SetColour(letter);
}

// Once the carrier is gone every prompt returns empty at once: the phone step would ask forever and
// the confirmation would take the blank as a yes. The call is over, so the door ends unwritten.
void EndIfCarrierLost() {
  if (!CarrierPresent()) DoorExit();
}

// Control bytes never reach a field: a Ctrl-Z would end the file's data for every reader, and an
// escape sequence would be sent to every later caller who lists the entry.
AnswerLine Ask(const PromptText& prompt) {
  AnswerLine typed = PromptLine(prompt);
  EndIfCarrierLost();
  AnswerLine answer;
  for (uint16_t i = 0; i < typed.Length(); i++)
    if (!IsControlByte(typed[i])) answer.Append(typed[i]);
  return answer;
}

uint8_t AskKey(const PromptText& prompt) {
  uint8_t key = PromptKey(prompt);
  EndIfCarrierLost();
  return key;
}

// The local form is "*" and three blanks before the first 8 characters; a field left short of 12
// characters means the answer was too short, and the question comes again without a word.
void AskPhone() {
  do {
    Colour('G');
    if (AskKey("Is this is a local telephone number (Y/N)? ") == 'Y') {
      Entry.Phone = BoundedText<12>("*   ");
      Entry.Phone.AppendText(Ask("Phone number (xxx-xxxx): "));
    } else {
      Entry.Phone = BoundedText<12>(Ask("Phone number (xxx-xxx-xxxx): "));
    }
  } while (!Entry.Phone.Full());
}

// One pass of the questions, from a cleared screen and empty fields. True when the caller accepts.
bool AskForEntry() {
  Entry = DirectoryEntry{};
  EntryLine.Clear();
  ClearScreen();
  Colour('Y');
  Entry.Name = UpperText(BoundedText<20>(Ask("Name (20 characters max): ")));
  Entry.Name.PadTo(20);
  AskPhone();
  Colour('Y');
  Entry.Baud = BoundedText<5>(Ask("Maximum baud rate: "));
  Entry.Baud.PadTo(5);
  Colour('G');
  SendLine("List days/hours of operation (25 characters max .. e.g. 24 HRS 7 DAYS)");
  Entry.Hours = UpperText(BoundedText<25>(Ask("Available days & hours: ")));
  Entry.Hours.PadTo(25);
  Colour('Y');
  SendLine("List the type of board system (8 characters max .. e.g. TANDNET)");
  Entry.System = UpperText(BoundedText<8>(Ask("Type of system: ")));
  EntryLine = ComposeEntryLine(Entry);
  SendLine(EntryLine);
  SendLine("  ");
  Colour('W');
  return AskKey("Is this correct (Y/N)? ") != 'N';
}

}  // namespace

void AddEntry() {
  OpenDirectoryForAppending(Directory);
  while (!AskForEntry()) {
  }
  WriteDirectoryLine(Directory, EntryLine);
  CloseDirectory(Directory);
}
