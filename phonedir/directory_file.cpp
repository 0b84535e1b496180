// The directory file's line layout and its file access; see directory_file.h.
#include "phonedir/directory_file.h"

#include "base/console_note.h"
#include "base/runtime_error.h"
#include "base/text_search.h"
#include "phonedir/main.h"
#include "platform/platform.h"

constinit DirectoryEntry Entry;
constinit DirectoryLine EntryLine;

namespace {

template <uint16_t N>
void TakeColumns(const DirectoryLine& line, uint16_t column, BoundedText<N>& field) {
  field.Clear();
  for (uint16_t i = column - 1; i < line.Length() && i < column - 1 + N; i++) field.Append(line[i]);
}

// The file is shared with the board's own tools, and an editor on Linux ends its lines in a bare LF.
constexpr LineEnds DirectoryLineEnds = LineEnds::CrOrLf;

constexpr char LockName[] = "PHONE.LCK";
constinit platform::FileHandle LockFile = 0;
constinit bool LockOpen = false;

// Every way out with the lock file open closes it (the cleanup hook), after giving up the lock when
// it holds it (UnlockDirectory), so that no later opening takes it for open.
void CloseLockFile() {
  if (!LockOpen) return;
  LockOpen = false;
  (void)platform::FileClose(LockFile);
}

// The lock file, never changed, replaced or removed: every node locks the one file, whatever renames
// the directory file meets, and a delete may close the directory file before its rename.
uint16_t OpenLockFile() {
  FilePath lock;
  uint16_t error = OpenBesideDirectory(LockName, lock, &LockFile);
  LockOpen = error == 0;
  if (LockOpen) platform::SetCleanupHook(CloseLockFile);
  return error;
}

// The file that an add makes where there is none: the one a link names when the path is a link.
constinit FilePath MadePath;

// Only a file (or a folder on its path) that is not there means no file; any other failure is not
// taken for one.
bool NotThere(uint16_t error) { return error == platform::ErrFileNotFound || error == platform::ErrPathNotFound; }

}  // namespace

// Another node may make the file between the opening and the creation, but not twice: a name that
// keeps coming and going is the run-time report.
uint16_t PathBesideDirectory(const char* name, FilePath& path) {
  FilePath target;
  if (uint16_t error = platform::FileResolveLink(DirectoryPath.text, path.text, sizeof path.text)) return error;
  if (!JoinFilePath(target, path.text, platform::FolderLength(path.text), name)) return platform::ErrPathNotFound;
  return platform::FileResolveLink(target.text, path.text, sizeof path.text);
}

uint16_t OpenBesideDirectory(const char* name, FilePath& path, platform::FileHandle* handle) {
  if (uint16_t error = PathBesideDirectory(name, path)) return error;
  uint16_t error = platform::ErrFileExists;
  for (uint8_t tries = 2; error == platform::ErrFileExists && tries--;) {
    error = platform::FileOpenReadWrite(path.text, handle);
    if (error != platform::ErrFileNotFound) return error;
    error = platform::FileCreateNew(path.text, handle);
  }
  // Nodes may run as other users: each must be able to open it as it opens the directory file.
  return error ? error : platform::FileShareLike(*handle, DirectoryPath.text);
}

void UpperBytes(uint8_t* chars, uint16_t length) {
  for (uint16_t i = 0; i < length; i++)
    if (chars[i] >= 'a' && chars[i] <= 'z') chars[i] = static_cast<uint8_t>(chars[i] - 32);
}

DirectoryLine ComposeEntryLine(const DirectoryEntry& entry) {
  DirectoryLine line;
  line.AppendText(entry.Name);
  line.AppendText(BoundedText<2>("  "));
  line.AppendText(entry.Phone);
  line.AppendText(BoundedText<2>("  "));
  line.AppendText(entry.Baud);
  line.AppendText(BoundedText<2>("  "));
  line.AppendText(entry.Hours);
  line.Append(' ');
  line.AppendText(entry.System);
  return line;
}

DirectoryEntry SplitEntryLine(const DirectoryLine& line) {
  DirectoryEntry entry;
  TakeColumns(line, NameColumn, entry.Name);
  TakeColumns(line, PhoneColumn, entry.Phone);
  TakeColumns(line, BaudColumn, entry.Baud);
  TakeColumns(line, HoursColumn, entry.Hours);
  TakeColumns(line, SystemColumn, entry.System);
  return entry;
}

uint16_t DirectoryAttributes(const char* path, uint8_t* attributes) {
  uint16_t error = platform::FileAttributes(path, attributes);
  if (platform::NetworkFolders && error == platform::ErrNotReady) RuntimeError(error, "opening PHONE.LST");
  return error;
}

// A directory file that is there but cannot be read lists as none; the sysop hears why.
bool OpenDirectoryForReading(TextFile& file) {
  uint16_t error = TextOpenRead(file, DirectoryPath.text, DirectoryLineEnds);
  if (error != 0 && !NotThere(error)) platform::ConsoleFailureNote(error);
  return error == 0;
}

bool OpenDirectoryForChange(TextFile& file) {
  uint16_t error = TextOpenReadWrite(file, DirectoryPath.text, DirectoryLineEnds);
  if (NotThere(error)) return false;
  CheckIo(error, "opening PHONE.LST");
  return true;
}

bool DirectoryAtEnd(TextFile& file) {
  bool atEnd = false;
  CheckIo(TextAtEnd(file, &atEnd), "reading PHONE.LST");
  return atEnd;
}

void ReadDirectoryLine(TextFile& file, DirectoryLine& line) {
  CheckIo(TextReadLine(file, line), "reading PHONE.LST");
}

void SkipDirectoryLinesWithout(TextFile& file, const BoundedText<20>& text) {
  CheckIo(TextSkipLinesWithout(file, text.chars, text.Length()), "reading PHONE.LST");
}

void OpenDirectoryLock() {
  if (!LockOpen) CheckIo(OpenLockFile(), "locking PHONE.LST");
}

// Every way out while the lock is held gives it up (the cleanup hook), so that a run-time error frees
// the other nodes before its report is written.
bool LockDirectory(TextFile& file, bool (*reopen)(TextFile& file)) {
  OpenDirectoryLock();
  CheckIo(platform::FileLock(LockFile), "locking PHONE.LST");
  platform::SetCleanupHook(UnlockDirectory);
  bool same = false;
  CheckIo(platform::FileIsNamed(file.handle, DirectoryPath.text, &same), "locking PHONE.LST");
  if (same) return true;
  CloseDirectory(file);
  if (reopen(file)) return true;
  UnlockDirectory();
  return false;
}

void ForgetDirectoryLock() { LockOpen = false; }

// Called once the change is made, or none will be: neither failing undoes the change, and the lock
// goes anyway (Linux frees it with the close; DOS tries the unlock again).
void UnlockDirectory() {
  platform::SetCleanupHook(nullptr);
  (void)platform::FileUnlock(LockFile);
  CloseLockFile();
}

// The file is made only where nothing has its name, so that an existing one is never emptied: when
// another node made it first, it is opened as it is.
bool OpenDirectoryForAppending(TextFile& file) {
  while (!OpenDirectoryForChange(file)) {
    CheckIo(platform::FileResolveLink(DirectoryPath.text, MadePath.text, sizeof MadePath.text), "creating PHONE.LST");
    uint16_t error = TextCreateNew(file, MadePath.text, DirectoryLineEnds);
    if (error != platform::ErrFileExists) {
      CheckIo(error, "creating PHONE.LST");
      // Nodes that look for it on their own each find their own, and the directory splits.
      if constexpr (platform::TellsNewDirectory) ConsoleNote({"PHONE.LST made new; nodes share one only through --directory: ", MadePath.text});
      break;
    }
  }
  return true;
}

// The lock is held from here to the caller's UnlockDirectory.
uint16_t AppendUnderLock(TextFile& file, const DirectoryLine& line) {
  LockDirectory(file, OpenDirectoryForAppending);
  return TextAppendLine(file, line, DirectoryPath.text);
}

// A handle that a network file system calls stale (another machine replaced the file) is given up,
// and the append made again, once, from the lock on, where the file is opened afresh. Once the line is
// in (TextAppendLine has seen it there), the add is done: a close that fails after it is no failure
// of the add, which a board or a caller would only make again.
void WriteDirectoryLine(TextFile& file, const DirectoryLine& line) {
  uint16_t error = AppendUnderLock(file, line);
  if (platform::NetworkFolders && error == platform::ErrInvalidHandle) {
    UnlockDirectory();
    error = AppendUnderLock(file, line);
  }
  CheckIo(error, "writing PHONE.LST");
  UnlockDirectory();
  (void)TextClose(file);
}

void CloseDirectory(TextFile& file) { CheckIo(TextClose(file), "closing PHONE.LST"); }
