// The backup name of a replace; see backup_name.h.
#include "platform/backup_name.h"

#include "platform/platform.h"

namespace dos {

bool BackupName(const char* path, char* out, uint16_t cap) {
  uint16_t length = 0, stem = UINT16_MAX;
  for (uint16_t folder = platform::FolderLength(path); path[length]; length++)
    if (path[length] == '.' && length >= folder) stem = length;
  if (stem > length) stem = length;
  out[0] = '\0';
  // The 5 is ".$$$" and the NUL: PHONE.LST has its stem at 5 and so needs 10 bytes. Since out was
  // emptied just before, a refusal leaves an empty string; cap must be at least 1.
  if (stem + 5 > cap) return false;
  for (uint16_t i = 0; i < stem; i++) out[i] = path[i];
  for (const char* c = ".$$$"; *c; c++) out[stem++] = *c;
  out[stem] = '\0';
  return true;
}

}  // namespace dos
