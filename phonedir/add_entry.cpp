// The add dialogue; see add_entry.h. The directory file is opened once before the first question
// and stays open through every pass, so that nothing reaches it before the caller accepts a line.
#include "phonedir/add_entry.h"

#include "door/caller_link.h"
#include "door/dialogue.h"
#include "phonedir/change_log.h"
#include "phonedir/directory_file.h"

namespace {

constinit TextFile Directory;

void Colour(char letter) {
  if (Settings.AnsiFlag) SetColour(letter);
}

// A prompt the lost carrier cut short has no answer, and every later one returns at once: the phone
// step would ask forever and the confirmation would take the blank as a yes. The call is over, so the
// door ends unwritten. Answers the caller finished before the loss still count.
void EndIfCutShort() {
  if (!PromptAnswered()) DoorExit();
}

// No control byte reaches a field: PromptLine keeps none.
AnswerLine Ask(const PromptText& prompt) {
  AnswerLine answer = PromptLine(prompt);
  EndIfCutShort();
  return answer;
}

uint8_t AskKey(const PromptText& prompt) {
  uint8_t key = PromptKey(prompt);
  EndIfCutShort();
  return key;
}

// An answer too short for its form brings the question again, without a word.
void AskPhone() {
  bool stored;
  do {
    Colour('G');
    if (AskKey("Is this is a local telephone number (Y/N)? ") == 'Y')
      stored = StorePhone(true, Ask("Phone number (xxx-xxxx): "), Entry.Phone);
    else
      stored = StorePhone(false, Ask("Phone number (xxx-xxx-xxxx): "), Entry.Phone);
  } while (!stored);
}

// One pass of the questions, from a cleared screen and empty fields. True when the caller accepts.
bool AskForEntry() {
  Entry = DirectoryEntry{};
  EntryLine.Clear();
  ClearScreen();
  Colour('Y');
  Entry.Name = StoredName(Ask("Name (20 characters max): "));
  AskPhone();
  Colour('Y');
  Entry.Baud = StoredBaud(Ask("Maximum baud rate: "));
  Colour('G');
  SendLine("List days/hours of operation (25 characters max .. e.g. 24 HRS 7 DAYS)");
  Entry.Hours = StoredHours(Ask("Available days & hours: "));
  Colour('Y');
  SendLine("List the type of board system (8 characters max .. e.g. TANDNET)");
  Entry.System = StoredSystem(Ask("Type of system: "));
  EntryLine = ComposeEntryLine(Entry);
  SendLine(EntryLine);
  SendLine("  ");
  Colour('W');
  return AskKey("Is this correct (Y/N)? ") != 'N';
}

}  // namespace

BoundedText<20> StoredName(const AnswerLine& answer) {
  BoundedText<20> name = UpperText(BoundedText<20>(answer));
  name.PadTo(20);
  return name;
}

// The local form is "*" and three blanks before the first 8 characters; a field left short of 12
// characters means the answer was too short.
bool StorePhone(bool local, const AnswerLine& answer, BoundedText<12>& phone) {
  phone.Clear();
  if (local) phone = BoundedText<12>("*   ");
  phone.AppendText(answer);
  return phone.Full();
}

BoundedText<5> StoredBaud(const AnswerLine& answer) {
  BoundedText<5> baud(answer);
  baud.PadTo(5);
  return baud;
}

BoundedText<25> StoredHours(const AnswerLine& answer) {
  BoundedText<25> hours = UpperText(BoundedText<25>(answer));
  hours.PadTo(25);
  return hours;
}

BoundedText<8> StoredSystem(const AnswerLine& answer) { return UpperText(BoundedText<8>(answer)); }

void AddEntry() {
  OpenDirectoryForAppending(Directory);
  OpenDirectoryLock();
  while (!AskForEntry()) {
  }
  WriteDirectoryLine(Directory, EntryLine);
  LogAdd(EntryLine);
}
