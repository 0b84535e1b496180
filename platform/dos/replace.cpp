// The replace sequence and its recovery; see replace.h.
#include "platform/dos/replace.h"

#include "platform/dos/held_files.h"
#include "platform/platform.h"

namespace dos {

void BackupName(const char* path, char (&backup)[BackupNameSize]) {
  uint16_t folder = platform::FolderLength(path);
  uint16_t n = 0, stem = BackupNameSize;
  for (; path[n] && n < BackupNameSize - 5; n++) {
    backup[n] = path[n];
    if (path[n] == '.' && n >= folder) stem = n;
  }
  if (stem > n) stem = n;
  for (const char* c = ".$$$"; *c; c++) backup[stem++] = *c;
  backup[stem] = '\0';
}

uint16_t Recover(const FileCalls& calls, const char* path) {
  char backup[BackupNameSize];
  BackupName(path, backup);
  if (!calls.exists(backup)) return platform::ErrNone;
  if (calls.exists(path)) return calls.remove(backup);
  return calls.rename(backup, path);
}

uint16_t Replace(const FileCalls& calls, const char* from, const char* to) {
  if (uint16_t error = Recover(calls, to)) return error;
  char backup[BackupNameSize];
  BackupName(to, backup);
  bool replacing = calls.exists(to);
  if (replacing)
    if (uint16_t error = calls.rename(to, backup)) return error;
  if (uint16_t error = calls.rename(from, to)) {
    if (replacing) calls.rename(backup, to);
    return error;
  }
  // A backup that cannot go now is a leftover that the next Recover removes.
  if (replacing) calls.remove(backup);
  return platform::ErrNone;
}

uint16_t ReplaceWhenClosed(const FileCalls& calls, const char* from, const char* to) {
  auto open = [](uint16_t error) { return error == platform::ErrAccessDenied || error == ErrSharingViolation; };
  return RetryWhileHeld([&] { return Replace(calls, from, to); }, open);
}

}  // namespace dos
