// The replace sequence and its recovery; see replace.h.
#include "platform/dos/replace.h"

#include "platform/backup_name.h"
#include "platform/dos/held_files.h"
#include "platform/platform.h"

namespace dos {

uint16_t Recover(const FileCalls& calls, const char* path) {
  char backup[BackupNameSize];
  BackupName(path, backup, sizeof backup);
  if (!calls.exists(backup)) return platform::ErrNone;
  if (calls.exists(path)) return calls.remove(backup);
  uint16_t error = calls.rename(backup, path);
  if (!error) calls.restored(path);
  return error;
}

uint16_t Replace(const FileCalls& calls, const char* from, const char* to) {
  // This also frees the backup name: DOS refuses to rename onto an existing file, so an old
  // leftover would block moving the target aside below.
  if (uint16_t error = Recover(calls, to)) return error;
  char backup[BackupNameSize];
  BackupName(to, backup, sizeof backup);
  bool replacing = calls.exists(to);
  if (replacing)
    if (uint16_t error = calls.rename(to, backup)) return error;
  if (uint16_t error = calls.rename(from, to)) {
    // The old file takes its name back, and the first error is the one reported. Should this
    // rename fail as well, the old file stays under its backup name for the next Recover.
    if (replacing) calls.rename(backup, to);
    return error;
  }
  // A backup that cannot go now is a leftover that the next Recover removes.
  if (replacing) calls.remove(backup);
  return platform::ErrNone;
}

uint16_t ReplaceWhenClosed(const FileCalls& calls, const char* from, const char* to) {
  auto open = [&](uint16_t error) {
    return error == ErrSharingViolation || (error == platform::ErrAccessDenied && calls.sharing());
  };
  // Each try runs the whole sequence again, Recover included. When the wait runs out the caller
  // gets ErrLockViolation, not the 5 or 32 that DOS gave.
  return RetryWhileHeld([&] { return Replace(calls, from, to); }, open);
}

}  // namespace dos
