// Replacing a file where the rename cannot replace (DOS's refuses an existing target). The old file
// first moves aside to its backup name (the same name with the extension "$$$"), the new one takes its
// name, and the backup goes. At every moment the file exists under its name or its backup name, and
// Recover, run before a replace and whenever the file is looked for and missing, puts it back.
#pragma once
#include <cstdint>

namespace dos {

// The calls the sequence is made of: DOS's in the program, a model of a disk in the tests.
struct FileCalls {
  uint16_t (*rename)(const char* from, const char* to);  // refuses an existing to
  uint16_t (*remove)(const char* path);
  bool (*exists)(const char* path);
  // Tells the sysop that path's backup took its name again (platform/backup_name.h).
  void (*restored)(const char* path);
  // SHARE is loaded: a file that a program has open may be refused with error 5.
  bool (*sharing)();
};

// Room for the longest DOS path with its extension made "$$$" (platform/backup_name.h).
inline constexpr uint16_t BackupNameSize = 84;

// Moves from over to; an existing to is replaced.
uint16_t Replace(const FileCalls& calls, const char* from, const char* to);
// Replace, tried again while a program holds to open (held_files.h): SHARE renames no open file and
// refuses with error 5, or with a sharing violation through int 24h (critical_error.h). A sharing
// violation is always such a hold; a 5 only while SHARE is loaded, since without it a 5 is the file's
// own refusal and is reported at once (with SHARE a 5 of the file's own cannot be told from a hold, and
// is waited out as one). A replace refused has changed nothing.
uint16_t ReplaceWhenClosed(const FileCalls& calls, const char* from, const char* to);
// When path is missing and its backup is there, a replace was cut short before the new file took the
// name: the backup, the old file, takes it again, and the sysop is told. A backup beside the file is a
// leftover: removed.
uint16_t Recover(const FileCalls& calls, const char* path);

}  // namespace dos
