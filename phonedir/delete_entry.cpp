// Deleting by name through the work file; see delete_entry.h. Until the rename the directory file is
// only read, and every way out on the way removes the work file.
#include "phonedir/delete_entry.h"

#include "base/runtime_error.h"
#include "base/text_file.h"
#include "base/text_search.h"
#include "door/caller_link.h"
#include "door/dialogue.h"
#include "phonedir/change_log.h"
#include "phonedir/deleted_file.h"
#include "phonedir/directory_file.h"
#include "phonedir/main.h"
#include "platform/platform.h"

namespace {

constexpr char WorkName[] = "TEMP.lst";
constexpr uint16_t NameWidth = 20;

constinit TextFile Directory;
constinit TextFile Work;
constinit FilePath DirectoryFileName;
constinit FilePath WorkPath;

// The work file lies in the directory file's folder, so that the rename never leaves that file system.
// A path that leaves no room for the work file's name is refused.
uint16_t MakeWorkPath() {
  const char* folder = DirectoryFileName.text;
  return JoinFilePath(WorkPath, folder, platform::FolderLength(folder), WorkName) ? platform::ErrNone
                                                                                   : platform::ErrPathNotFound;
}

// Every way out while the work file is unfinished removes it, then gives up the lock; the directory
// file stays as it was. On the way out there is no one left to tell when that fails.
void RemoveWorkFile() {
  (void)platform::FileDelete(WorkPath.text);
  UnlockDirectory();
}

// Made new under the lock, so that no other node writes it too. Whatever a crash or anyone else left
// under its name goes first, and a link there is removed, never followed. It becomes the directory
// file: the nodes of other users must go on opening it as they opened the old one.
void CreateWorkFile() {
  uint16_t stale = platform::FileDelete(WorkPath.text);
  if (stale != platform::ErrFileNotFound) CheckDelete(stale, "creating TEMP.lst");
  CheckDelete(TextCreateNew(Work, WorkPath.text), "creating TEMP.lst");
  platform::SetCleanupHook(RemoveWorkFile);
  CheckDelete(platform::FileShareLike(Work.handle, DirectoryFileName.text), "creating TEMP.lst");
}

// A network file system calls the directory file's handle stale when another machine replaced the
// file: the pass ends there, as at the end of the data, and starts again from the beginning, once.
constinit bool PassStale = false;
constinit bool StartedAgain = false;

bool ReadFailed(uint16_t error) {
  if (platform::NetworkFolders && !StartedAgain && error == platform::ErrInvalidHandle) PassStale = true;
  else CheckDelete(error, "reading PHONE.LST");
  return PassStale;
}

// The next piece of the current line, into the line buffer.
bool ReadPiece() {
  uint16_t length = 0;
  bool lineEnded = false;
  if (ReadFailed(TextReadPiece(Directory, EntryLine.chars, EntryLine.Capacity, &length, &lineEnded))) return true;
  EntryLine.length = static_cast<uint8_t>(length);
  return lineEnded;
}

// The line read starts with the key: its first 20 bytes, compared where they lie.
bool StartsWithKey(const BoundedText<NameWidth>& key) {
  if (EntryLine.Length() < NameWidth) return false;
  for (uint16_t i = 0; i < NameWidth; i++)
    if (EntryLine[i] != key[i]) return false;
  return true;
}

// The lines ahead without the key anywhere in them, where they already end in CR LF as written, go
// over as they are: from the read block to the write block in one copy.
void CarryOverWrittenLines(const BoundedText<NameWidth>& key) {
  for (;;) {
    const uint8_t* run = nullptr;
    platform::ByteCount count = 0;
    if (ReadFailed(TextTakeWrittenLinesWithout(Directory, key.chars, NameWidth, &run, &count)) || count == 0) return;
    CheckDelete(TextWrite(Work, run, count), "writing TEMP.lst");
  }
}

// One line of the directory file, whole however long it is, with CR LF: to PHONE.DEL when its first 20
// characters are the key, otherwise to the work file. The plain lines after it follow.
void CarryOverLine(const BoundedText<NameWidth>& key) {
  bool lineEnded = ReadPiece();
  TextFile& to = StartsWithKey(key) ? DeletedLinesFile() : Work;
  const char* where = &to == &Work ? "writing TEMP.lst" : "writing PHONE.DEL";
  for (;;) {
    CheckDelete(TextWrite(to, EntryLine.chars, EntryLine.length), where);
    if (lineEnded) break;
    lineEnded = ReadPiece();
  }
  CheckDelete(TextWriteLine(to, nullptr, 0), where);
  CarryOverWrittenLines(key);
}

bool DirectoryAtItsEnd() {
  bool atEnd = false;
  return ReadFailed(TextAtEnd(Directory, &atEnd)) || atEnd;
}

// The stale handle has nothing to lose; the work file and the record so far go, and the pass that
// starts again makes them anew.
void GiveUpPass() {
  StartedAgain = true;
  PassStale = false;
  (void)TextClose(Directory);
  (void)TextClose(Work);
  RemoveWorkFile();
  DropDeletedRecord();
  platform::SetCleanupHook(nullptr);
  UnlockDirectory();
}

// A rename would replace a read-only file that the system itself refuses to delete: refuse it too.
uint16_t CheckWritable() {
  uint8_t attributes = 0;
  if (uint16_t error = platform::FileAttributes(DirectoryFileName.text, &attributes)) return error;
  return attributes & platform::AttrReadOnly ? platform::ErrAccessDenied : platform::ErrNone;
}

// The lock is held from the first line read to the rename: another node's add or delete waits, and
// then works on the new file. The lock file is not the directory file, which is closed before the
// rename. A directory file reached through a link is replaced where it lies.
void DeletePass(BoundedText<NameWidth>& name) {
  ResetDeletedRecord();
  if (!OpenDirectoryForChange(Directory) || !LockDirectory(Directory, OpenDirectoryForChange)) return;
  CheckDelete(platform::FileResolveLink(DirectoryPath.text, DirectoryFileName.text, sizeof DirectoryFileName.text),
          "replacing PHONE.LST");
  CheckDelete(MakeWorkPath(), "creating TEMP.lst");
  CreateWorkFile();
  name.PadTo(NameWidth);
  while (!DirectoryAtItsEnd()) CarryOverLine(name);
  if (platform::NetworkFolders && PassStale) {
    GiveUpPass();
    return DeletePass(name);
  }
  // The removed lines are on the disk in PHONE.DEL before they leave the directory file.
  SaveDeletedRecord();
  // On the disk before the rename, so that no crash can leave a directory file with lines missing.
  CheckDelete(TextSync(Work), "writing TEMP.lst");
  CheckDelete(TextClose(Work), "closing TEMP.lst");
  CheckDelete(TextCheckWritten(Work, WorkPath.text), "writing TEMP.lst");
  CheckDelete(CheckWritable(), "replacing PHONE.LST");
  // Under SHARE, DOS renames no file that is open, in this program or another.
  CheckDelete(TextClose(Directory), "closing PHONE.LST");
  CheckDelete(platform::FileRename(WorkPath.text, DirectoryFileName.text), "replacing PHONE.LST");
  // Only now is the work file the directory file, and its name free for the next node's delete; the
  // delete is done, whatever the unlock says.
  CloseDeletedRecord();
  UnlockDirectory();
}

}  // namespace

void DeleteEntry(BoundedText<NameWidth> name) {
  if (platform::NetworkFolders) StartedAgain = false;
  DeletePass(name);
}

void AskAndDeleteEntry() {
  if (Settings.AnsiFlag) SetColour('W');
  Entry.Name = UpperText(BoundedText<NameWidth>(PromptLine("          What is the name? ")));
  // A name cut short by a lost carrier could match lines that nobody meant to delete.
  if (!PromptAnswered()) return;
  DeleteEntry(Entry.Name);
  LogDelete(Entry.Name);
}
