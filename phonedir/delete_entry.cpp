// Deleting by name through the work file; see delete_entry.h. Until the rename the directory file is
// only read, and a failure on the way removes the work file before the run-time report.
#include "phonedir/delete_entry.h"

#include "base/runtime_error.h"
#include "base/text_file.h"
#include "door/caller_link.h"
#include "door/dialogue.h"
#include "phonedir/directory_file.h"
#include "phonedir/main.h"
#include "platform/platform.h"

namespace {

constexpr char WorkName[] = "TEMP.lst";
constexpr uint16_t NameWidth = 20;

constinit TextFile Directory;
constinit TextFile Work;
constinit char DirectoryFileName[80];
constinit char WorkPath[80];

// The work file lies in the directory file's folder, so that the rename never leaves that file system.
// The name is shorter than "PHONE.LST", so the path always fits.
void MakeWorkPath() {
  platform::JoinPath(DirectoryFileName, platform::FolderLength(DirectoryFileName), WorkName, WorkPath, sizeof WorkPath);
}

void CheckWork(uint16_t error, const char* where) {
  if (error == 0) return;
  if (Directory.open) TextClose(Directory);
  if (Work.open) TextClose(Work);
  platform::FileDelete(WorkPath);
  RuntimeError(error, where);
}

// The next piece of the current line, into the line buffer.
bool ReadPiece() {
  uint16_t length = 0;
  bool lineEnded = false;
  CheckWork(TextReadPiece(Directory, EntryLine.chars, EntryLine.Capacity, &length, &lineEnded), "reading PHONE.LST");
  EntryLine.length = static_cast<uint8_t>(length);
  return lineEnded;
}

// One line of the directory file: dropped when its first 20 characters are the key, otherwise
// written to the work file whole, however long it is, with CR LF.
void CarryOverLine(const BoundedText<NameWidth>& key) {
  bool lineEnded = ReadPiece();
  bool keep = !(BoundedText<NameWidth>(EntryLine) == key);
  for (;;) {
    if (keep) CheckWork(TextWrite(Work, EntryLine.chars, EntryLine.length), "writing TEMP.lst");
    if (lineEnded) break;
    lineEnded = ReadPiece();
  }
  if (keep) CheckWork(TextWriteLine(Work, nullptr, 0), "writing TEMP.lst");
}

bool DirectoryAtItsEnd() {
  bool atEnd = false;
  CheckWork(TextAtEnd(Directory, &atEnd), "reading PHONE.LST");
  return atEnd;
}

// A rename would replace a read-only file that the system itself refuses to delete: refuse it too.
uint16_t CheckWritable() {
  uint8_t attributes = 0;
  if (uint16_t error = platform::FileAttributes(DirectoryFileName, &attributes)) return error;
  return attributes & platform::AttrReadOnly ? platform::ErrAccessDenied : platform::ErrNone;
}

}  // namespace

void DeleteEntry(BoundedText<NameWidth> name) {
  if (!OpenDirectoryForReading(Directory)) return;
  DirectoryPath.CopyToC(DirectoryFileName);
  MakeWorkPath();
  // A work file that could not be made is not ours to remove.
  CheckIo(TextCreate(Work, WorkPath), "creating TEMP.lst");
  name.PadTo(NameWidth);
  while (!DirectoryAtItsEnd()) CarryOverLine(name);
  CheckWork(TextClose(Directory), "closing PHONE.LST");
  // On the disk before the rename, so that no crash can leave a directory file with lines missing.
  CheckWork(TextSync(Work), "writing TEMP.lst");
  CheckWork(TextClose(Work), "closing TEMP.lst");
  CheckWork(CheckWritable(), "replacing PHONE.LST");
  CheckWork(platform::FileRename(WorkPath, DirectoryFileName), "replacing PHONE.LST");
}

void AskAndDeleteEntry() {
  if (Settings.AnsiFlag) SetColour('W');
  Entry.Name = UpperText(BoundedText<NameWidth>(PromptLine("          What is the name? ")));
  // A name cut short by a lost carrier could match lines that nobody meant to delete.
  if (!CarrierPresent()) return;
  DeleteEntry(Entry.Name);
}
